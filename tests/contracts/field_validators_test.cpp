// The contract's field validators, driven by assigning the fields of a new
// contract as a person would: each accepted value is stored, each refused one
// raises its text and leaves the field as it was.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contracts/ValidatorWorld.h"
#include "rt/DateTime.h"
#include "suite/DtmGnArbol.h"

namespace {

using contractstest::ValidatorWorld;
using rt::EncodeDate;
using rt::Variant;

// What a field held before the case assigns it, in every country tried.
const std::vector<std::pair<std::string, Variant>> kPriorValues = {
    {"tip_cont", Variant("S")}, {"man_turn", Variant("N")}, {"rot_turn", Variant("N")},
    {"tip_sala", Variant("F")}, {"tip_rete", Variant("1")}, {"ind_sind", Variant("N")},
    {"tip_pens", Variant("N")}, {"SEN_JUDI", Variant("N")}, {"tip_remu", Variant("C")},
    {"for_pago", Variant("G")}, {"reg_cesa", Variant("A")}, {"ind_acti", Variant("A")},
};

// A linear search with an exact, case-sensitive comparison, so "SEN_JUDI" must be asked for in
// capitals. The table can stay unordered because the first match wins.
Variant PriorOf(const std::string& field) {
  for (const auto& [name, value] : kPriorValues)
    if (name == field) return value;
  // Reached for a field missing from the table. The rows below that have no Execution all use
  // listed fields, so a new row for another field starts from null unless its prior value is added
  // above.
  return Variant::Null();
}

// The rows run one assignment each against a field that already holds a legal letter. The country
// decides which list applies: reg_cesa takes T and refuses S in country 1, and does the reverse in
// country 4. Country 5 accepts X for tip_cont and for_pago but still refuses it for tip_remu.
TEST(FieldValidators, ValueListsAcceptTheirLettersAndRefuseWithTheirText) {
  // These texts are compared whole, so uneven commas, missing accents and the trailing blank here
  // are part of what is expected. Tidying one makes its rows fail.
  const char* const type = "Valor Invalido para este campo [ F , I, S, P, C, O ] ";
  const char* const pay = "Valor No válido para el Tipo de Remuneración [C, M. P, H ó Número]";
  const char* const union_ = "Valor Invalido para este campo [ S , N , C ]";
  const char* const payment = "Valor No válido para Forma de Pago [C,G,E,D,J]";
  const char* const severance = "Valor Invalido para este campo [ T, C, N, O, A, L ]";
  const char* const severance4 = "Valor Invalido para este campo [ A, I, S ]";
  const char* const activity = "Valor Invalido para este campo [ A, I, R, N, P, J, B ]";
  const char* const modality = "Valor No valido para Modalidad ...";
  struct Case {
    const char* Field;
    // An empty optional differs from an empty string: it is assigned as Variant::Null(). Clearing
    // is refused for tip_cont, tip_sala, ind_sind and for_pago in country 1, but accepted for
    // man_turn in country 5 and for MOD_ALID.
    std::optional<const char*> Value;  // none: the field is cleared
    int Country;
    const char* Refusal;              // "" accepted
    // Used by the MOD_ALID rows, whose outcome depends on it: Z is refused after "T" and accepted
    // after "P". It defaults to nullptr so that the other rows can leave it out.
    const char* Execution = nullptr;  // EJE_CONT given first
  };
  const Case cases[] = {
      {"tip_cont", "F", 1, ""},
      {"tip_cont", "X", 1, type},
      {"tip_cont", std::nullopt, 1, type},
      {"tip_cont", "X", 5, ""},
      {"man_turn", "S", 1, ""},
      {"man_turn", "X", 1, "Valor Invalido para este campo [ S , N ]"},
      {"man_turn", std::nullopt, 5, ""},
      {"rot_turn", "Q", 1, "Valor Invalido para Indicador de Rotación de Turnos [ S , N ]"},
      {"tip_sala", "V", 1, ""},
      {"tip_sala", "Q", 1, "Valor Invalido para este campo [ F , I, V ]"},
      {"tip_sala", std::nullopt, 1, "Valor Invalido para este campo [ F , I, V ]"},
      {"tip_rete", "6", 1, ""},
      {"tip_rete", "7", 1, "Valor Invalido para este campo [ 1 , 2 , 3 , 4, 5, 6 ]"},
      {"ind_sind", "P", 1, ""},
      {"ind_sind", "X", 1, union_},
      {"ind_sind", std::nullopt, 1, union_},
      {"tip_pens", "D", 1, ""},
      {"tip_pens", "X", 1, "Valor Invalido para este campo [ N, E, A, S,D,C,V]"},
      {"SEN_JUDI", "S", 1, ""},
      {"SEN_JUDI", "X", 5, "No valido el valor de Sentencia Judicial Planilla Integradora..."},
      {"tip_remu", "H", 1, ""},
      {"tip_remu", "7", 1, ""},
      {"tip_remu", "0", 1, pay},
      {"tip_remu", "X", 1, pay},
      {"tip_remu", "X", 5, pay},
      {"for_pago", "J", 1, ""},
      {"for_pago", "X", 1, payment},
      {"for_pago", std::nullopt, 1, payment},
      {"for_pago", "X", 5, ""},
      {"reg_cesa", "T", 1, ""},
      {"reg_cesa", "S", 1, severance},
      {"reg_cesa", "T", 4, severance4},
      {"reg_cesa", "S", 4, ""},
      {"ind_acti", "B", 1, ""},
      {"ind_acti", "N", 1, activity},
      {"ind_acti", "N", 5, ""},
      {"MOD_ALID", "Z", 1, modality, "T"},
      {"MOD_ALID", std::nullopt, 1, "", "T"},
      {"MOD_ALID", "Z", 1, "", "P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " = " + c.Value.value_or("<cleared>") + " in country " +
                 std::to_string(c.Country));
    // A new world for each row keeps a stored letter or a country from leaking into the next one.
    ValidatorWorld world(c.Country);
    world.NewContract(ValidatorWorld::kEmployee);
    // This has to come before the prior value is read and before the assignment, since the check
    // on MOD_ALID depends on what EJE_CONT holds at that moment.
    if (c.Execution) world.Field("EJE_CONT").SetAsString(c.Execution);
    // Rows with an Execution take as prior whatever the field holds once EJE_CONT is set; the
    // others take the letter from kPriorValues.
    const Variant prior = c.Execution ? world.Field(c.Field).Value() : PriorOf(c.Field);
    // The seeded letter differs from the one the row assigns, so the final comparison can tell a
    // stored value from an untouched one. For tip_cont the field starts at S: after F is accepted
    // it must read F, and after X is refused it must still read S.
    if (!c.Execution) world.Field(c.Field).SetValue(prior);
    const Variant value = c.Value ? Variant(*c.Value) : Variant::Null();
    // Assign hands back the refusal text, or an empty text when the value was accepted, so one
    // comparison covers both outcomes.
    EXPECT_EQ(world.Assign(c.Field, value), c.Refusal);
    const Variant stored = world.Field(c.Field).Value();
    // The first character decides: an empty Refusal starts with the terminator and counts as
    // accepted. A null Refusal would be dereferenced here, so each row must give a text.
    if (*c.Refusal)
      EXPECT_EQ(stored.AsString(), prior.AsString()) << "a refused value is not stored";
    else
      EXPECT_EQ(stored.AsString(), value.AsString());
  }
}

// Each catalogue field is tried with a code that is found and one that is not. cod_carg and
// cod_ccos also have an inactive code with a text of its own (OLD01, 11), whereas the text for
// cod_area covers both absence and inactivity.
TEST(FieldValidators, CataloguesRefuseCodesTheCompanyLacks) {
  struct Case {
    const char* Field;
    // A Variant because the codes are of mixed types: text such as "GER01" for some fields and
    // integers for others.
    Variant Value;
    const char* Refusal;  // "" accepted
  };
  const Case cases[] = {
      {"cod_mdej", Variant("RV"), ""},
      {"cod_mdej", Variant("XX"), "Motivo de Movimiento  No Existe En la Base de Datos!!!"},
      {"cod_turn", Variant(3), ""},
      {"cod_turn", Variant(9), "Código de Turno No Existe En la Base de Datos!!!"},
      {"cod_gtur", Variant(2), ""},
      {"cod_gtur", Variant(9), "Grupo de Turnos No Existe En la Base de Datos!!!"},
      {"cod_esca", Variant("E1"), ""},
      {"cod_esca", Variant("ZZ"), "Código de Estado de Cargo No Existe En la Base de Datos!!!"},
      {"cod_cenp", Variant(4), ""},
      {"cod_cenp", Variant(9), "Código de Centro de Trabajo No Existe En la Base de Datos!!!"},
      {"cod_tnom", Variant(1), ""},
      {"cod_tnom", Variant(99), "Clase de Nómina No Existe En la Base de Datos!!!"},
      {"cod_tnom", Variant(7), "Clase de Nómina No Existe En la Base de Datos!!!"},
      {"cod_area", Variant(5), ""},
      {"cod_area", Variant(9), "Código de Area no existe en la base de datos o no está activa."},
      {"cod_carg", Variant("GER01"), ""},
      {"cod_carg", Variant("NOPE"), "Código de Cargo No Existe En la Base de Datos!!!"},
      {"cod_carg", Variant("OLD01"), "Cargo se encuentra inactivo En la Base de Datos!!!"},
      {"cod_ccos", Variant(10), ""},
      {"cod_ccos", Variant(99), "Código de Centro de Costo No Existe En la Base de Datos!!!"},
      {"cod_ccos", Variant(11), "Centro de Costo se encuentra inactivo En la Base de Datos!!!"},
      {"cod_gpro", Variant(ValidatorWorld::kCommercialGroup), ""},
      {"cod_gpro", Variant(9), "Código de Grupo de Prototipos No Existe En la Base de Datos!!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " = " + c.Value.AsString());
    ValidatorWorld world;
    world.NewContract(ValidatorWorld::kEmployee);
    EXPECT_EQ(world.Assign(c.Field, c.Value), c.Refusal);
    // No prior value is seeded here, so a refused code must leave the field null, as it is on a
    // new contract. This check would fail for a field that NewContract fills in.
    if (*c.Refusal)
      EXPECT_TRUE(world.Field(c.Field).IsNull()) << "a refused code is not stored";
    else
      EXPECT_EQ(world.Field(c.Field).AsString(), c.Value.AsString());
    // Runs in the same world after both outcomes: it clears a code that was just accepted, or
    // assigns null to a field that stayed null. Neither may raise the catalogue's text.
    EXPECT_EQ(world.Assign(c.Field, Variant::Null()), "") << "an empty code is not checked";
  }
}

// Each row first arranges the other dates of the contract and then assigns one date. The arranged
// dates are chosen so that just the rule under test can refuse, and most limits are tried one day
// to the wrong side.
TEST(FieldValidators, DatesAgainstTheOtherDatesOfTheContract) {
  // The day count starts here. Adding 120 days gives 29 June 2025, which is accepted, and 121
  // gives 30 June, which is refused although four calendar months would last until 1 July. The
  // limit is therefore counted in days.
  const rt::TDateTime hired = EncodeDate(2025, 3, 1);
  struct Case {
    const char* Name;
    // Runs after NewContract and before the prior value is read, so it may set the tested field's
    // neighbours and insert history rows.
    std::function<void(ValidatorWorld&)> Arrange;
    const char* Field;
    rt::TDateTime Value;
    const char* Refusal;
  };
  // Builds an Arrange step for a given TIP_CNFJ. The inner lambda copies both the date and the
  // pointer, because it is called long after this outer call has returned.
  auto fixedKind = [hired](const char* kind) {
    return [hired, kind](ValidatorWorld& w) {
      // The contract date lies ten days before hiring, on 19 February. An expiry on 28 February is
      // thus after the contract date and before the hiring date, so it meets the hiring date's
      // text and not the other one.
      w.Field("fec_cont").SetAsDateTime(rt::TDateTime(hired - 10));
      w.Field("fec_ingr").SetAsDateTime(hired);
      w.Field("TIP_CNFJ").SetAsString(kind);
    };
  };
  const Case cases[] = {
      {"expiry of kind P after 120 days", fixedKind("P"), "fec_venc", rt::TDateTime(hired + 120),
       ""},
      {"expiry of kind P after 121 days", fixedKind("P"), "fec_venc", rt::TDateTime(hired + 121),
       "El tipo de contrato no puede superar cuatro meses!!!"},
      {"expiry before the hiring date", fixedKind("F"), "fec_venc", rt::TDateTime(hired - 1),
       "Fecha de Finalizacion de Contrato inconsistente con Fecha de Inicio!!!"},
      {"expiry before the contract date",
       [&](ValidatorWorld& w) {
         // The helper goes first because it sets fec_cont itself; in the reverse order it would
         // overwrite the April date. With the contract dated 1 April and hiring on 1 March, an
         // expiry on 15 March breaks the contract date rule alone.
         fixedKind("L")(w);
         w.Field("fec_cont").SetAsDateTime(EncodeDate(2025, 4, 1));
       },
       "fec_venc", EncodeDate(2025, 3, 15),
       "Fecha de Finalizacion de Contrato inconsistente con Fecha de Contrato!!!"},
      {"an undated fixed kind is not checked", fixedKind("T"), "fec_venc",
       rt::TDateTime(hired - 30), ""},
      {"taking office before the appointment",
       [](ValidatorWorld& w) { w.Field("fec_nomb").SetAsDateTime(EncodeDate(2025, 3, 10)); },
       "fec_pose", EncodeDate(2025, 3, 9),
       "Fecha de Posesion es inconsistente con Fecha de Nombramiento!!!!"},
      {"novelty before the contract date",
       [](ValidatorWorld& w) { w.Field("fec_cont").SetAsDateTime(EncodeDate(2025, 3, 10)); },
       "fec_deja", EncodeDate(2025, 3, 9),
       "Fecha de Novedad es Inconsistente con Fecha de Contrato!!!!"},
      {"leaving before taking office",
       [](ValidatorWorld& w) {
         w.Field("fec_pose").SetAsDateTime(EncodeDate(2025, 3, 10));
         // The state "I" belongs to this case: the novelty is then judged as a leaving date
         // against fec_pose, with a text of its own.
         w.Field("ind_acti").SetAsString("I");
       },
       "fec_deja", EncodeDate(2025, 3, 9),
       "Fecha de Dejación Es Inconsistente con Fecha de Posesión del Cargo!!!!"},
      {"a retired fixed-term contract's novelty after its expiry",
       [](ValidatorWorld& w) {
         // All three values are needed for this rule: contract type F, state R and an expiry date.
         // The novelty on 1 July falls one day after the expiry of 30 June.
         w.Field("tip_cont").SetAsString("F");
         w.Field("ind_acti").SetAsString("R");
         w.Field("fec_venc").SetAsDateTime(EncodeDate(2025, 6, 30));
       },
       "fec_deja", EncodeDate(2025, 7, 1),
       "La Fecha de la Novedad NO puede ser posterior a la Fecha de Vencimiento para Contratos "
       "Fijos !!!"},
      {"salary date on the latest salary novelty",
       [](ValidatorWorld& w) {
         // The number must equal the NRO_CONT of the history row inserted next, so that the row
         // belongs to this contract. A salary date equal to the latest FEC_NOVE is still accepted,
         // which makes the bound inclusive.
         w.Field("nro_cont").SetAsString("1");
         w.Insert("NM_HSUEL", {{"COD_EMPR", 1},
                               {"COD_EMPL", ValidatorWorld::kEmployee},
                               {"NRO_CONT", "1"},
                               {"RMT_HSUE", 1},
                               {"FEC_NOVE", EncodeDate(2025, 5, 1)}});
       },
       "fec_suel", EncodeDate(2025, 5, 1), ""},
      {"salary date before the latest salary novelty",
       [](ValidatorWorld& w) {
         // The same history as in the row before, with the date one day earlier: 30 April against
         // a novelty of 1 May is refused.
         w.Field("nro_cont").SetAsString("1");
         w.Insert("NM_HSUEL", {{"COD_EMPR", 1},
                               {"COD_EMPL", ValidatorWorld::kEmployee},
                               {"NRO_CONT", "1"},
                               {"RMT_HSUE", 1},
                               {"FEC_NOVE", EncodeDate(2025, 5, 1)}});
       },
       "fec_suel", EncodeDate(2025, 4, 30),
       "Fecha de variación Salarial Inconsistente con Histórico de Sueldos!!!"},
      {"salary date of a contract without number",
       [](ValidatorWorld& w) { w.Field("nro_cont").Clear(); }, "fec_suel", EncodeDate(2025, 5, 1),
       "Asigne Número de Contrato a éste Empleado Antes de Modificar Fechas de Contrato!!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ValidatorWorld world;
    world.NewContract(ValidatorWorld::kEmployee);
    c.Arrange(world);
    // Read after Arrange, so the comparison below holds even if the arrangement touched this
    // field.
    const Variant prior = world.Field(c.Field).Value();
    EXPECT_EQ(world.Assign(c.Field, c.Value), c.Refusal);
    if (*c.Refusal)
      EXPECT_EQ(world.Field(c.Field).AsString(), prior.AsString());
    else
      EXPECT_EQ(world.Field(c.Field).AsDateTime(), c.Value);
  }
}

// The two control flags switch the quota check and the salary check separately. The rows with "N"
// repeat values that would otherwise be refused, such as 99999 against a maximum of 9000, and
// expect them to pass.
TEST(FieldValidators, PositionQuotaAndSalaryBounds) {
  struct Case {
    const char* Name;
    const char* ControlsQuota;   // CTR_CCAO
    const char* ControlsSalary;  // CTR_VSCA
    int OtherOccupants;          // active contracts of others on GER01
    const char* Field;
    Variant Value;
    const char* Refusal;
  };
  const char* const full = "Número de Plazas Ocupadas para éste Cargo. Sobrepasa el Cupo";
  const char* const above = "Sueldo Básico Excede el Sueldo Maximo asignado a este Cargo!!!";
  const char* const below = "Sueldo Básico Es Menor al Sueldo Básico asignado a este Cargo!!!";
  const Case cases[] = {
      {"three places, two taken", "S", "N", 2, "cod_carg", Variant("GER01"), ""},
      {"three places, three taken", "S", "N", 3, "cod_carg", Variant("GER01"), full},
      {"quotas not kept", "N", "N", 3, "cod_carg", Variant("GER01"), ""},
      {"salary at the maximum", "N", "S", 0, "sue_basi", Variant(9000.0), ""},
      {"salary above the maximum", "N", "S", 0, "sue_basi", Variant(9001.0), above},
      {"salary at the minimum", "N", "S", 0, "sue_basi", Variant(4000.0), ""},
      {"salary below the minimum", "N", "S", 0, "sue_basi", Variant(3999.0), below},
      {"salaries not checked", "N", "N", 0, "sue_basi", Variant(99999.0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ValidatorWorld world;
    // Fixes the limits the rows count on: three places and a salary from 4000 to 9000. Both ends
    // are allowed, so 9000 and 4000 pass while 9001 and 3999 are refused.
    world.server->Execute(
        "UPDATE BI_CARGO SET NUM_CARG = 3, SUE_BASI = 4000, SUE_MAXI = 9000 WHERE COD_CARG = "
        "'GER01'");
    world.Insert("NM_EPARC",
                 {{"COD_EMPR", 1}, {"CTR_CCAO", c.ControlsQuota}, {"CTR_VSCA", c.ControlsSalary}});
    // Numbers from 2000 upwards keep these occupants apart from kEmployee. With two of them the
    // third place is free; if the employee's own contract below were counted too, the first row
    // would reach three and be refused.
    for (int other = 0; other < c.OtherOccupants; ++other)
      fixtures::InsertContract(*world.server, 1, 2000 + other, "1",
                               {{"COD_CARG", "GER01"}, {"IND_ACTI", "A"}});
    // The employee's own active contract on the post does not take a place.
    fixtures::InsertContract(*world.server, 1, ValidatorWorld::kEmployee, "1",
                             {{"COD_CARG", "GER01"}, {"IND_ACTI", "A"}});
    world.NewContract(ValidatorWorld::kEmployee);
    // The salary bounds come from the post, so the post must be set before the salary is assigned.
    // The salary rows have quota control off, which keeps this step from being refused.
    if (std::string(c.Field) == "sue_basi") world.Field("cod_carg").SetAsString("GER01");
    EXPECT_EQ(world.Assign(c.Field, c.Value), c.Refusal);
    // The field starts null, so it must be null exactly when a refusal is expected.
    EXPECT_EQ(world.Field(c.Field).IsNull(), *c.Refusal != '\0');
  }
}

// Two checks are separated here: whether the boss exists, waived when the group flag is "S", and
// whether the boss has an active contract, made when the company asks for it. The first row has no
// contract and passes because that second check is off.
TEST(FieldValidators, ReportingEmployeeMustExistAndHoldAnActiveContract) {
  struct Case {
    const char* Name;
    bool Employee;        // the boss has a BI_EMPLE row of the company
    bool ActiveContract;  // ... and an active contract
    const char* Group;    // GRU_EMPR of the company
    bool Z0000231;        // the company asks for the active contract
    const char* Refusal;
  };
  const char* const missing = "Identificación de Funcionario No Existe en La Base de Datos!!!!";
  const char* const inactive =
      "No se encuentran contratos activos para el Funcionario que reporta/Jefe Inmediato, "
      "verifique..";
  const Case cases[] = {
      {"known boss", true, false, "N", false, ""},
      {"unknown boss", false, false, "N", false, missing},
      {"unknown boss of a company of a group", false, false, "S", false, ""},
      {"boss without active contract", true, false, "N", true, inactive},
      {"boss with an active contract", true, true, "N", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ValidatorWorld world;
    // There is no WHERE, so the flag is set on all company rows, whichever of them is opened
    // afterwards.
    world.server->Execute("UPDATE GN_EMPRE SET GRU_EMPR = ?", {Variant(c.Group)});
    world.OpenCompany(2, 1, 0);  // reopened on company 1 below
    // The query is closed and opened again with its parameter back at company 1, so that its rows
    // are fetched after the update and carry the new GRU_EMPR.
    world.module->QryGnEmpre().Close();
    world.module->QryGnEmpre().Params().ParamByName("PCODEMPR").Value = 1;
    world.module->QryGnEmpre().Open();
    if (c.Employee) world.Insert("BI_EMPLE", {{"COD_EMPR", 1}, {"COD_EMPL", 2002}});
    if (c.ActiveContract)
      fixtures::InsertContract(*world.server, 1, 2002, "1", {{"IND_ACTI", "A"}});
    // The switch that the Z0000231 column of the table stands for. It has to be set before
    // cod_frep is assigned, because that assignment runs the check.
    world.module->gBoPelmZ209 = c.Z0000231;
    world.NewContract(ValidatorWorld::kEmployee);
    EXPECT_EQ(world.Assign("cod_frep", Variant(2002.0)), c.Refusal);
  }
}

// Each row tries the tree twice: by assigning cod_arbo itself, and by assigning a turn group while
// that tree is on the contract. Both must give the same answer.
TEST(FieldValidators, TheTreeOfAnEditedContractMustBeActive) {
  struct Case {
    const char* Name;
    const char* TreeState;  // nullptr: the company has no such tree
    bool Editing;
    const char* Refusal;
  };
  const Case cases[] = {
      {"active tree", "S", true, ""},
      {"inactive tree", "N", true, "Árbol no se encuentra Activo!!!"},
      {"unknown tree", nullptr, true, "Codigo de Arbol No Existe en la Base de Datos!!!"},
      {"a new contract is not checked", "N", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ValidatorWorld world;
    if (c.TreeState)
      world.Insert("GN_ARBOL", {{"COD_EMPR", 1},
                                {"COD_ARBO", 4},
                                {"IDE_ARBO", "BI"},
                                {"NUM_NIVE", 3},
                                {"EST_ACTI", c.TreeState}});
    // Opened after the insert so that the tree is among the rows read, and again for each case
    // because DtmGnArbol is not part of the world and would keep the previous case's rows.
    suite::DtmGnArbol->AbrirArbol(*world.server, 1, "BI");
    if (c.Editing) {
      // EditContract needs a stored contract to open, so number "1" is inserted first. The other
      // branch starts a new contract, for which even the inactive tree is accepted.
      fixtures::InsertContract(*world.server, 1, ValidatorWorld::kEmployee, "1");
      world.EditContract("1");
    } else {
      world.NewContract(ValidatorWorld::kEmployee);
    }
    EXPECT_EQ(world.Assign("cod_arbo", Variant(4)), c.Refusal);
    // A new turn group checks the contract's current tree after it is stored.
    world.Field("cod_arbo").OnValidate = nullptr;
    // With the handler removed, code 4 can be stored even in the rows that have just refused it,
    // which sets up the turn group check.
    world.Field("cod_arbo").SetAsInteger(4);
    EXPECT_EQ(world.Assign("cod_gtur", Variant(2)), c.Refusal);
    // Unlike the other refusals in these tests, this one leaves the new value in place, since the
    // tree is checked after the group has been stored.
    EXPECT_EQ(world.Field("cod_gtur").AsInteger(), 2) << "the group stays";
  }
}

}  // namespace
