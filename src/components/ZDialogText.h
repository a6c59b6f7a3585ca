// Placeholders in dialog texts.
//
// FormatDialogText rewrites a text in place: first every bracketed
// placeholder, then every braced one (forms in docs/formats.md):
//   [name]          the value of a data value of the speaker (then of the
//                   listener), or of a literal operand, in its default form
//   [name:format]   formatted: "roman", "time", or a printf format of the
//                   value's kind; "loc": the key's string in the section
//                   the speaker's loc proxy names
//   {group:action}  the name of the input bound to a control
//   {img:set:cell}  an inline controller glyph
// A replacement is not scanned again. Without a bound listener bracketed
// placeholders stay as they are.
//
// Formats come from string tables, translations that players write
// included, so a format is used only when it is safe for the value (see
// FormatIntSafely); any other format shows the value in its default form.
#pragma once

#include "core/EZNode.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZDialogProviderComponent;

void FormatDialogText(ZDialogProviderComponent* provider, ZString& text);
void ExpandBracePlaceholders(ZString& text);
// FormatDialogText on the key's value in the node and in every node below
// it, depth first in child order.
void FormatTextAttributes(ZDialogProviderComponent* provider, EZNode& node, ZHashedString key);

// A printf format applied to one value, into out. Accepted only when the
// format holds at most one conversion, of the value's kind (d i o u x X for
// integers; f F e E g G a A for floats), with flags, a width and a
// precision of at most kMaxFormatField each, and no length modifier that
// changes the argument's size, no "*" and no "%n"; "%%" is fine. False
// (out untouched) otherwise.
constexpr i32 kMaxFormatField = 64;
bool FormatIntSafely(const char* format, i32 value, ZString& out);
bool FormatFloatSafely(const char* format, f64 value, ZString& out);

// The "time" form of seconds: the localized "Hours", "Minutes" and
// "Seconds" formats ("General", "DialogHints") applied to the whole hours,
// the minutes and the seconds, joined. Out of the integer range or not a
// number, the value is clamped (NaN counts as 0).
ZString FormatDialogTime(f32 seconds);

// The text of a dialog or option element: with noLoc the key itself;
// without a file the game's "Strings" (ZEntityHost::ResolveString);
// otherwise the localized string of the file.
ZString LookUpDialogString(const ZString& key, const ZString& section, const ZString& file, bool noLoc);

// Every "\n" pair of bytes becomes a line feed; inline codes are skipped.
ZString UnescapeDialogNewlines(const ZString& text);
// Whether the text holds "<img>" outside inline codes, and the text with
// those tags made inline codes (the codes already there are kept).
bool HasImageTags(const ZString& text);
ZString ParseDialogMarkup(const ZString& text);
