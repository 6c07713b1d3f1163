// SPDX-License-Identifier: GPL-3.0-or-later
// The Slovak pronunciation layer: what Slovak reads differently from the Czech letter rules.
// Slovak reads d, t, n, l soft before e, i, í (de, te, ne, le as Czech dě, tě, ně and a soft
// ľe; li, lí as ľi, ľí), where Czech keeps de, te, ne and every l hard; the rules already
// soften di, ti, ni and read ä, ô, ľ, ĺ, ŕ. Long é stays hard (mladé, pekné), and so do a few
// native words (ten and its forms, teraz, jeden, vtedy) and the loan words listed in Slovak.cpp.
// The layer is a dictionary searched before the Czech one when the language is Slovak; it is
// generated like the Czech dictionary (Generator.h) with this respelling as the ear.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/dictgen/Generator.h"

namespace mluvix::dictgen {

// The word (lower case) with Slovak's soft consonants written so that the Czech rules read
// them soft, then respelt by a Czech ear (loan parts, voicing).
std::u16string RespellSlovak(std::u16string_view word);

// The layer's last lines: the soft pairs wherever no earlier line matched (*de* -> dě, ...).
std::vector<DictionaryLine> SlovakSoftLines();

// The Czech loan endings that are native in Slovak (-nie, -die: čítanie, hovorenie) and stay
// soft there.
std::vector<std::u16string> SlovakNativeEndings();

// The generator's input for the layer: the respelling, the soft lines, the endings.
void MakeSlovak(GeneratorInput& input);
// Its limits: the Slovak running text (klasik-sk) is short, so every word of it the lines
// leave wrong gets a line of its own.
GeneratorLimits SlovakLimits();

}  // namespace mluvix::dictgen
