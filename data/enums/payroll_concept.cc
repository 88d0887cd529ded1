// SPDX-License-Identifier: MIT
#include "data/enums/payroll_concept.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kLabels{{
    {"sSalarioFijo", "Salario fijo"},
    {"sComision", "Comisión"},
    {"sHoras", "Horas"},
    {"sBono", "Bono"},
    {"sAnticipo", "Anticipo"},
    {"sDeduccion", "Deducción"},
    {"sLineaManual", "Línea manual"},
}};

}  // namespace

std::string label(PayrollConcept member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(PayrollConcept member) { return kLabels[enumIndex(member)].first; }

PayrollConcept payrollConceptFromDbValue(std::string_view text) {
  return enumByName<PayrollConcept>(text).value_or(PayrollConcept::manual);
}

}  // namespace tarvex
