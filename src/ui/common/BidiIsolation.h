#pragma once

#include <QString>

// Record texts (names, descriptions) come from outside and are shown beside our own texts. Two
// rules keep them in their place:
// - every explicit direction control (embeddings, overrides, isolates and their terminators) is
//   dropped: even a balanced override makes text read other than it is ("Invoice<RLO>gnp.exe"
//   shows as "Invoiceexe.png"), and an unbalanced one reorders whatever follows;
// - each line that holds right-to-left text is wrapped in FIRST STRONG ISOLATE ... POP DIRECTIONAL
//   ISOLATE: it reads in its own direction and cannot pull neighbouring text (a badge, a comma, a
//   figure) into it.
// Marks (LRM, RLM, ALM) stay: they only settle the neutrals around them, inside the isolate.
// Left-to-right text without controls, the usual case, comes back unchanged.
namespace BidiIsolation {

inline constexpr char16_t firstStrongIsolate = 0x2068;
inline constexpr char16_t popDirectionalIsolate = 0x2069;

QString isolate(const QString& recordText);

} // namespace BidiIsolation
