// Change-notification mails: the body filled from the contract, the recipients
// the template chooses, and the server's answer.
#include <gtest/gtest.h>

#include "contracts/MailWorld.h"
#include "rt/Format.h"
#include "rt/ScopedFormatSettings.h"

namespace {

using contractstest::MailWorld;

// The contract every body test fills its placeholders from.
struct BodyWorld : MailWorld {
  // Keeps current and previous values apart: the contract has post GER, cost centre 10 and work
  // centre 3, while the active career row 55 has AUX, 11 and 4. The tables hold names only for the
  // previous codes, so a placeholder that mixes the two sides shows the wrong text.
  BodyWorld() {
    Insert("NM_ESCAR", {{"COD_EMPR", kCompany}, {"COD_ESCA", "E1"}, {"NOM_ESCA", "Escala Uno"}});
    // Matches the contract's tree 1/A at level 2 with code 7, which is what the level name
    // placeholder looks up.
    Insert("GN_NIVEL", {{"COD_EMPR", kCompany},
                        {"COD_ARBO", 1},
                        {"IDE_ARBO", "A"},
                        {"NUM_NIVE", 2},
                        {"COD_NIVE", 7},
                        {"NOM_NIVE", "Ventas"}});
    Insert("NM_CENTP", {{"COD_EMPR", kCompany}, {"COD_CENP", 4}, {"NOM_CENP", "Planta Norte"}});
    Insert("GN_CCOST", {{"COD_EMPR", kCompany}, {"COD_CCOS", 11}, {"NOM_CCOS", "Compras"}});
    Insert("BI_CARGO", {{"COD_EMPR", kCompany}, {"COD_CARG", "AUX"}, {"NOM_CARG", "Auxiliar"}});
    Insert("BI_HVINT", {{"COD_EMPR", kCompany},
                        {"RMT_HVIN", 55},
                        {"COD_EMPL", kEmployee},
                        {"NRO_CONT", "C1"},
                        {"COD_CENP", 4},
                        {"COD_CCOS", 11},
                        {"COD_CARG", "AUX"},
                        {"IND_ACTI", "A"}});
    // Replaces the list's own computation with fixed names, so these tests do not depend on the
    // name lookups. It is assigned before StoreContract so that the names are in place when the
    // contract is shown.
    module->QryNmContr().OnCalcFields = [](data::TDataSet& contract) {
      const std::pair<const char*, const char*> names[] = {
          {"DtfNomEmpl", "Ana"},        {"DtfApeEmpl", "Ríos"},        {"DtfNmbCarg", "Gerente"},
          {"DtfNmbCosto", "Dirección"}, {"DtfNmbFrep", "Luis"},        {"DtfApeFrep", "Mora"},
          {"DtfMotDeja", "Renuncia"},   {"DtfNmbCenp", "Sede Centro"}, {"DtfTipNomi", "Quincenal"}};
      for (const auto& [field, value] : names) contract.FieldByName(field).SetAsString(value);
    };
    StoreContract({{"COD_CARG", "GER"},
                   {"COD_CCOS", 10},
                   {"COD_CENP", 3},
                   {"COD_MDEJ", "RV"},
                   {"FEC_DEJA", rt::EncodeDate(2026, 3, 5)},
                   {"FEC_INGR", rt::EncodeDate(2024, 2, 1)},
                   {"FEC_SUEL", rt::EncodeDate(2025, 1, 15)},
                   {"FEC_VENC", rt::EncodeDate(2026, 12, 31)},
                   {"SUE_BASI", 1500000.0},
                   {"SUE_ANTE", 1200000.0},
                   {"CON_FIJ1", 250000.5},
                   {"COD_TNOM", 2},
                   {"COD_ESCA", "E1"},
                   {"COD_ARBO", 1},
                   {"IDE_ARBO", "A"},
                   {"COD_NIV2", 7},
                   {"COD_FREP", kBoss}});
    // The career record of this save found row 55 active.
    data::TClientDataSet& career = module->DataSet("QryActHvint");
    // The three parameters pick the active row of this employee and contract, and must be set
    // before Open.
    career.Params().ParamByName("PSMCOD_EMPR").Value = kCompany;
    career.Params().ParamByName("PFLCOD_EMPL").Value = kEmployee;
    career.Params().ParamByName("PSTNRO_CONT").Value = "C1";
    career.Open();
  }
  // As a member it is built before the constructor body runs and lives as long as the world. The
  // default settings give the slashes in dates and the comma for thousands that the expected texts
  // use.
  rt_test::ScopedFormatSettings settings{rt::FormatSettings{}};
};

TEST(ChangeMails, EveryPlaceholderIsReplacedByTheContractsValue) {
  BodyWorld world;
  struct Case {
    const char* Placeholder;
    const char* Expected;
  };
  // Some values are not plain copies. The salary difference is 1,500,000 less 1,200,000, so $
  // 300,000.00. A date the contract lacks prints as the zero date, 30/12/1899, and an amount it
  // lacks as $ 0.00. The leaving date fills both fecnove and fecreti, and codesca gives the
  // scale's name, not its code. The placeholders ending in anth take their values from career row
  // 55.
  const Case cases[] = {
      {"<<codempl>>", "1001"},
      {"<<nrocont>>", "C1"},
      {"<<nomempl>>", "Ana"},
      {"<<apeempl>>", "Ríos"},
      {"<<nom_empl>>", "Ana"},
      {"<<ape_empl>>", "Ríos"},
      {"<<codcarg>>", "GER"},
      {"<<nomcarg>>", "Gerente"},
      {"<<codccos>>", "10"},
      {"<<nomccos>>", "Dirección"},
      {"<<jefinmd>>", "Luis Mora"},
      {"<<fecnove>>", "05/03/2026"},
      {"<<fcingrc>>", "01/02/2024"},
      {"<<fecreso>>", "30/12/1899"},
      {"<<codmdej>>", "RV"},
      {"<<nommdej>>", "Renuncia"},
      {"<<boxmail>>", "ana@empresa.co"},
      {"<<eeemail>>", "ana@casa.co"},
      {"<<nomempr>>", "Empresa Uno"},
      {"<<codcenp>>", "3"},
      {"<<nomcenp>>", "Sede Centro"},
      {"<<cctanth>>", "4"},
      {"<<nctanth>>", "Planta Norte"},
      {"<<ccganth>>", "AUX"},
      {"<<ncganth>>", "Auxiliar"},
      {"<<ccsanth>>", "11"},
      {"<<ncsanth>>", "Compras"},
      {"<<nomusua>>", "ADMIN"},
      {"<<telofic>>", "6017000000"},
      {"<<extofic>>", "204"},
      {"<<dirofic>>", "Calle 10 # 5-20"},
      {"<<codtnom>>", "2"},
      {"<<nomtnom>>", "Quincenal"},
      {"<<suebasi>>", "$ 1,500,000.00"},
      {"<<sueante>>", "$ 1,200,000.00"},
      {"<<difsuel>>", "$ 300,000.00"},
      {"<<fecsuel>>", "15/01/2025"},
      {"<<confij1>>", "$ 250,000.50"},
      {"<<confij2>>", "$ 0.00"},
      {"<<fcvencc>>", "31/12/2026"},
      {"<<codesca>>", "Escala Uno"},
      {"<<nomniv2>>", "Ventas"},
      {"<<codcarn>>", "GER"},
      {"<<nomcarn>>", "Gerente"},
      {"<<fecreti>>", "05/03/2026"},
      {"<<telmovi>>", "3001234567"},
      {"<<telresi>>", "6014445566"},
  };
  // The brackets show that the text around a placeholder survives and that no part of the
  // placeholder is left behind.
  for (const Case& c : cases)
    EXPECT_EQ(world.module->MensajeCorreo(std::string("[") + c.Placeholder + "]"),
              std::string("[") + c.Expected + "]")
        << c.Placeholder;
}

TEST(ChangeMails, PlaceholdersMatchInAnyCaseExceptTheLevelNames) {
  BodyWorld world;
  struct Case {
    const char* Body;
    const char* Expected;
  };
  // A level name in capitals stays as written, and so does an unknown placeholder, which does not
  // stop the ones after it. A placeholder used twice is replaced both times.
  const Case cases[] = {
      {"<<NOMEMPL>> en <<nomniv2>>", "Ana en Ventas"},
      {"<<NOMNIV2>>", "<<NOMNIV2>>"},
      {"<<otro>> <<codempl>>", "<<otro>> 1001"},
      {"<<nrocont>>/<<nrocont>>", "C1/C1"},
  };
  for (const Case& c : cases) EXPECT_EQ(world.module->MensajeCorreo(c.Body), c.Expected) << c.Body;
}

TEST(ChangeMails, AmountsAndDatesFollowTheWorkstationsSeparators) {
  BodyWorld world;
  // Declared after world, so it overrides the settings the world installed. The stored values are
  // the same; only their text changes, from $ 1,500,000.00 to $ 1.500.000,00 and from slashes to
  // hyphens.
  rt_test::ScopedFormatSettings spanish(rt_test::SpanishSettings());
  EXPECT_EQ(world.module->MensajeCorreo("<<suebasi>> <<fecnove>> <<confij1>>"),
            "$ 1.500.000,00 05-03-2026 $ 250.000,50");
}

TEST(ChangeMails, TheServerReceivesUserSubjectBodyAndTheChosenRecipients) {
  // Flags holds three S or N letters of the template, Fixed its own addresses, and Given the
  // recipients passed in the call.
  struct Case {
    const char* Name;
    const char* Flags;
    std::vector<std::string> Fixed;
    const char* Given;
    double Boss;
    const char* Expected;
  };
  // With all flags on, the employee and the boss come before the fixed addresses, which are
  // trimmed and skipped when empty. Given recipients replace the whole list, and their line breaks
  // become commas. A boss without a mailbox leaves a pair of quote characters, whereas boss 0 adds
  // nothing.
  const Case cases[] = {
      {"template recipients",
       "SSS",
       {" rrhh@empresa.co ", "", "nomina@empresa.co"},
       "",
       MailWorld::kBoss,
       "ana@empresa.co,jefe@empresa.co,rrhh@empresa.co,nomina@empresa.co"},
      {"given recipients win",
       "SSS",
       {"rrhh@empresa.co"},
       "a@x.co\r\nb@x.co",
       MailWorld::kBoss,
       "a@x.co,b@x.co"},
      {"no flag", "NNN", {}, "", MailWorld::kBoss, ""},
      {"boss without mailbox", "NSN", {}, "", 3003, "\"\""},
      {"no boss", "NSN", {}, "", 0, ""},
  };
  for (const Case& c : cases) {
    // A new world per case keeps the list of sent mails down to the one this case sends.
    MailWorld world;
    world.AddTemplate("CS", "Cambio de <<nomusua>>", c.Flags, c.Fixed);
    world.StoreContract({{"COD_FREP", c.Boss}});
    // The template is stored first and opened before the notification, which takes subject, body
    // and flags from it.
    world.module->OpenMailTemplates("CS");
    world.module->NotificarCambioContrato(c.Given);
    const auto mails = world.SentMails();
    // Stops the test before mails[0] is read from an empty list; it ends the remaining cases too.
    ASSERT_EQ(mails.size(), 1u) << c.Name;
    EXPECT_EQ(mails[0].User, "ADMIN") << c.Name;
    EXPECT_EQ(mails[0].Subject, "Aviso CS") << c.Name;
    // The body reaches the server with its placeholder already replaced.
    EXPECT_EQ(mails[0].Body, "Cambio de ADMIN") << c.Name;
    EXPECT_EQ(mails[0].Recipients, c.Expected) << c.Name;
  }
}

TEST(ChangeMails, AMailTheServerRefusesRaisesItsMessage) {
  struct Case {
    rt::Variant Result;
    bool Refused;
  };
  // Zero and false mean refusal. The answer 2 is accepted like 1, so success is not limited to the
  // value 1.
  const Case cases[] = {{0, true}, {false, true}, {1, false}, {2, false}, {true, false}};
  for (const Case& c : cases) {
    MailWorld world;
    contractstest::MailAnsweringServer answering(*world.server, c.Result, "Buzón lleno");
    // The window's connection has to point to the answering server before the notification is
    // sent.
    world.window->DCOMCnction().Attach(answering);
    world.AddTemplate("CS", "Cuerpo");
    world.StoreContract({});
    world.module->OpenMailTemplates("CS");
    if (c.Refused) {
      try {
        world.module->NotificarCambioContrato("");
        // Records the failure without throwing, so the handler below is not entered and the loop
        // goes on.
        ADD_FAILURE() << c.Result.AsString() << " accepted";
      } catch (const rt::Exception& error) {
        // The server's text must arrive unchanged, with nothing put before or after it.
        EXPECT_EQ(error.Message(), "Buzón lleno");
      }
    } else {
      EXPECT_NO_THROW(world.module->NotificarCambioContrato("")) << c.Result.AsString();
    }
  }
}

}  // namespace
