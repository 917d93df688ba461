// The screen as text for the page's screen-reader view: the 25 rows as
// UTF-8, blanks at their ends dropped, a line feed after each but the last.
// A character drawn in the background's colour cannot be seen, so it is read
// as a blank too; outside the game's mode the screen is empty.
#pragma once

#include <string>

#include "platform/ScreenModel.h"

namespace vokar {

std::string screenText(const ScreenModel& model);

}  // namespace vokar
