#pragma once

#include <QString>

#include <optional>

// The rules of the number fields, apart from any widget.
namespace NumberRules {

// The text without carriage returns, line feeds and blanks.
QString cleaned(const QString &text);
// A phone number as pasted or typed, as the service looks it up: cleaned,
// full-width digits and dashes read as ASCII ones, and a mobile number's
// grouping dashes dropped ("139-1234-5678" is 13912345678). A landline's
// "区号-号码" keeps its dash.
QString phoneNumberText(const QString &text);
// Plain digits, at least one.
bool readsAsNumber(const QString &text);
// A phone number worth looking up: 10 to 13 characters.
bool lookupLength(const QString &text);
// A landline number without its dash gets one after the area code: three
// digits for codes beginning "01" or "02", else four. Anything else is kept.
QString withLandlineDash(const QString &text);
// The big-number display: an 11-character text beginning with "1" grouped
// "000-0000-0000", any other text as it is.
QString bigNumberText(const QString &text);

// Which typed characters a field takes (Backspace is code 8).
// Mobile numbers also take full-width digits and dashes, read as ASCII ones.
bool mobileKey(QChar c);
bool batchKey(QChar c);
bool digitKey(QChar c);
// Game accounts: Backspace, ".", digits, "@", capitals, "_" and small letters;
// anyKey for games whose accounts may hold any character.
bool gameAccountKey(QChar c, bool anyKey);

// The batch box, lines separated by "\n": a leading line break dropped and
// empty lines collapsed.
QString tidiedBatch(const QString &text);
// Numbers in the batch box: its lines, a last empty one not counted.
int batchCount(const QString &text);

// Yuan as decimal text to whole fen, rounded half to even; nothing when the
// text is not a decimal number.
std::optional<qint64> fenOf(const QString &yuan);

} // namespace NumberRules
