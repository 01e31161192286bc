#pragma once
// Plain text → pasted items (VLMPasteboardItems.h), for text pasted or
// dropped from another application and for our own TaskPaper copies.
//
// TaskPaper (the grammar VLMTaskPaperWriter writes and documents): leading
// tabs are the indentation; "- name" is an action; a line ending with ":"
// once its trailing tags are set aside is a project ("Name:"); any other line
// is a note line of the item above it. Tags after the name: "@due(…)",
// "@defer(…)", "@planned(…)" (dates "YYYY-MM-DD" or "YYYY-MM-DD HH:mm", local
// time), "@flagged", "@done(…)", "@dropped(…)", "@estimate(1h30m)",
// "@parallel(false)", "@autodone(true)"; any other "@tag" names a tag (by its
// name, as a top-level path of one component). The writer's escapes are read
// back. A value that cannot be read ("@due(soon)") is dropped, never guessed.
//
// Text with no TaskPaper line at all (no "- " line, no "Name:" line) is a
// plain list: each non-blank line is an action named by it as it stands
// ("@" words included). In TaskPaper, a line above every item is an action
// of its own rather than a note of nothing; a "Name:" line at the top level
// (or in a folder) holding "Name:" lines and no "- " lines is a folder, one
// inside a project or action is an action group.
// In either form tabs or spaces indent (a run of spaces as deep as the first
// indented line counts as one level), and an indented line is a child of the
// nearest less indented item above. Blank lines are skipped.
//
// The same limits as the items document: size, depth and item count, each
// failing with VLMErrorPasteboardDataRefused; text with nothing to paste
// (only blank lines) fails with it too.

#include "VellocModel/Pasteboard/VLMPasteboardItems.h"

#include <QString>
#include <optional>

class VLMTaskPaperReader {
public:
    static std::optional<VLMPastedItems> read(const QString& text, platform::Error* outError = nullptr,
                                              const VLMPasteboardLimits& limits = {});
    // Whether the text has an action ("- ") or project ("Name:") line (else it is a plain list).
    static bool hasTaskPaperMarkers(const QString& text);
};
