// The job-protection (fuero laboral) codes of a contract's FUE_LABO and their
// names: one table for the window's list, the export and the calculated name.
#pragma once

#include <string_view>

namespace contracts {

struct TJobProtection {
  std::string_view Code;
  std::string_view Name;
};

// In the order the window lists them: the union protection first.
inline constexpr TJobProtection kJobProtections[] = {
    {"FSI", "Fuero sindical"},
    {"FCI", "Fuero circunstancial"},
    {"FSA", "Fuero de salud"},
    {"FPE", "Fuero de pre pensionado"},
    {"FMA", "Fuero de maternidad"},
    {"FPP", "Fuero de paternidad"},
    {"FAL", "Fuero de acoso laboral"},
    {"FCF", "Fuero de madre cabeza de familia"},
    {"FOT", "Otro"},
    {"FNO", "No Aplica"},
};
inline constexpr std::string_view kUnionProtection = "FSI";

}  // namespace contracts
