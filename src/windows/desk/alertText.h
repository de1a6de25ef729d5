#pragma once

#include <QString>

// A visitor's text as the desktop's notifications show it: plain text.
// Markup is escaped (many notification services render links and bold),
// direction controls that could reverse what follows them are taken out, as
// are other control characters (line breaks become blanks), and the text is
// cut to maxLength characters, an ellipsis marking the cut.
QString plainAlertText(const QString &text, int maxLength = 200);
