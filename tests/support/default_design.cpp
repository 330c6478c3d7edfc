#include "tests/support/default_design.h"

#include "ui/form_texts.h"
#include "ui/numeric_text.h"

namespace kelvor::test {

DriveParameters DefaultDesign() {
  DriveParameters p;
  for (const FormInput& input : FormInputs) p.*input.field = ParseNumber(input.defaultText, '.');
  return p;
}

}  // namespace kelvor::test
