// Company numbers whose installations keep behaviour of their own in the
// contracts module. Every rule that singles out a company names it here.
#pragma once

#include <cstdint>

namespace contracts::CompanyConstants {

// The review date of a contract is a certificate date; the seniority date is
// the BSP date.
inline constexpr int64_t kEmpresaFechaCertificado = 332;
// The review date of a contract is a continuity date; the seniority date is
// the BSP date.
inline constexpr int64_t kEmpresasFechaContinuidad[] = {422, 311};
// Under per-employee numbering from the internal career records, a new
// contract takes one more than the highest number of all the employee's
// records, not the number of the latest one.
inline constexpr int64_t kEmpresaNumeroMayorHojaVida = 332;
// Every saved change of a contract writes its internal career row without
// asking first.
inline constexpr int64_t kEmpresaHojaVidaSinPregunta = 332;
// The contract's documentation button opens the document-management pages of
// the employee.
inline constexpr int64_t kEmpresaGestionDocumental = 402;

// Hand-overs to other systems after a save.
// The accounting system's counterparty code is the range value of the
// contract's payroll class, not the company's RIF.
inline constexpr int64_t kEmpresaTerceroPorClaseNomina = 466;
// The employee is handed to the workflow product Tarvonix.
inline constexpr int64_t kEmpresaEmpleadosTarvonix = 402;
// The employee's entry in the directory of accounts is kept.
inline constexpr int64_t kEmpresaDirectorioActivo = 107;

}  // namespace contracts::CompanyConstants
