#pragma once
// The stored form of a styled note: a short XML text whose root element names
// the format and its version, holding the runs in order.
//
//   <vnote v="1">Plain text <s b="1" c="#ff0000">bold red</s><a id="Att01"/><a url="file:///x.pdf"/></vnote>
//
// Text outside <s> has no attributes; <s> carries a run's attributes
// (b bold, i italic: 1/0; u underline, x strike-through: 1; f font family;
// z size in points; c and g foreground and background colour; l link URL;
// a alignment: n/l/c/r/j); <a> is one attachment (id: an archived attachment's
// identifier, url: a linked file) with the same attributes. Line breaks are
// literal; a carriage return, tab or line break inside an attribute is a
// character reference, so every note reads back exactly.

#include "VellocModel/Notes/VLMNoteText.h"

#include <QString>

inline constexpr int VLMNoteXMLVersion = 1;

// Whether XML can carry the text; otherwise *badIndex is the first offending
// position (control characters other than tab, line feed and carriage return,
// lone surrogates, U+FFFE and U+FFFF).
bool VLMNoteXMLCanCarryText(const QString& text, qsizetype* badIndex = nullptr);

// The XML of a text storage, each run's attributes as they are (callers drop
// those equal to the base style first). Empty for empty text. False (with *badIndex) when a
// text or attribute cannot be carried.
bool VLMNoteXMLFromTextStorage(const VLMNamedObjectNoteTextStorage& storage, QString* outXML,
                               qsizetype* badIndex = nullptr);
// The XML of plain text: one unstyled run (the text is not checked).
QString VLMNoteXMLFromPlainText(const QString& text);

// Reads note XML into `out` (its base style and owner are kept). False with a
// description of the problem for anything that is not a note of a version
// this program reads: not XML, a document type declaration, another root,
// a newer version, an unknown element.
bool VLMNoteXMLRead(const QString& xml, VLMNamedObjectNoteTextStorage* out, QString* outProblem = nullptr);
