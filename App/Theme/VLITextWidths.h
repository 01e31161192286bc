#pragma once
// Widths of short texts (dates, tag names, labels) in a font, measured once.
//
// Rows measure the same few texts over and over as they scroll into view and
// are measured for their heights, and shaping a text costs far more than a
// lookup. The widths are kept per font (compared as QFont compares), at most
// a few thousand texts per font and a few fonts; a full table is emptied and
// filled again, and everything is dropped when the application's fonts
// change. GUI thread only.

class QFont;
class QString;

namespace velloc {

// QFontMetricsF(font).horizontalAdvance(text), from the table when known.
double VLITextWidth(const QFont& font, const QString& text);

// Forgets every width (the fonts changed under the same QFont requests).
void VLIForgetTextWidths();

} // namespace velloc
