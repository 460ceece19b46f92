// The value of a number item, taken one way by every reader of numbers: the settings
// file, the D-code files, "ktx.inf", the numbers the operator types into ktx and the
// plotter's answers. The item's text comes from the item rule (platform/item_rule.h),
// or is the line typed; its value is textToNumber's, and a value beyond the float
// range stops the program.
#pragma once

#include <string>
#include <string_view>

// textToNumber of `text`. Throws FatalError (kNumberTooLarge) with `subject` (the file
// or device read, or the text typed), `detail` (which item it was, or empty) and `step`
// when the value is beyond the float range.
float numberItemValue(std::string_view text, const std::string& subject, const std::string& detail,
                      const std::string& step);
