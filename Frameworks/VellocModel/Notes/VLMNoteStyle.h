#pragma once
// The base style of notes: what a note's text looks like where it carries no
// attributes of its own. The application owns it (it follows the user's
// preferences) and hands it to the model through the store's delegate; styled
// text made for one base style records only where it differs from it.

#include <QString>

enum class VLMNoteTextAlignment : int {
    Natural = 0, // follows the writing direction
    Left = 1,
    Center = 2,
    Right = 3,
    Justified = 4,
};

struct VLMNoteStyle {
    QString fontFamily = QStringLiteral("Sans Serif");
    double fontSize = 13.0; // points
    // Colours as text: "#rrggbb" or "#rrggbbaa"; an empty background is none.
    QString foregroundColor = QStringLiteral("#000000");
    QString backgroundColor;
    bool bold = false;
    bool italic = false;
    VLMNoteTextAlignment alignment = VLMNoteTextAlignment::Natural;

    friend bool operator==(const VLMNoteStyle&, const VLMNoteStyle&) = default;
};
