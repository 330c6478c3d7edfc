#include "design/default_design.h"

#include "design/form_texts.h"
#include "design/numeric_text.h"

namespace kelvor {

DriveParameters DefaultDesign() {
  DriveParameters p;
  for (const FormInput& input : FormInputs) p.*input.field = ParseNumber(input.defaultText, '.');
  return p;
}

}  // namespace kelvor
