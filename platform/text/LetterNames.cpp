// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/LetterNames.h"

#include <array>

#include "platform/text/Text.h"

namespace platform::text {
namespace {

// Index: Windows-1250 code. The names are kept exactly as spoken, irregularities included
// (1 and 2 share a name, a few start with a capital, some capitals lack the trailing space).
constexpr std::array<const char16_t*, 256> kNames{
    u"nul",                       // 0
    u"obličej",                   // 1
    u"obličej",                   // 2
    u"srdce",                     // 3
    u"kára",                      // 4
    u"pika",                      // 5
    u"List",                      // 6
    u"puntík",                    // 7
    u"inv puntík",                // 8
    u"Tabulátor",                 // 9
    u"Nový řádek",                // 10
    u"samec",                     // 11
    u"samice",                    // 12
    u"konec řádku",               // 13
    u"dvojnotička",               // 14
    u"sluníčko",                  // 15
    u"troj doprava",              // 16
    u"troj doleva",               // 17
    u"svislá dvojšipka",          // 18
    u"dvojitý vykřičník",         // 19
    u"zatočené pé",               // 20
    u"paragraf",                  // 21
    u"tlusté podtržítko",         // 22
    u"podtržená dvojšipka",       // 23
    u"šipka nahoru",              // 24
    u"šipka dolů",                // 25
    u"šipka vpravo",              // 26
    u"šipka vlevo",               // 27
    u"levý dolní roh",            // 28
    u"vodorovná dvojšipka",       // 29
    u"troj nahoru",               // 30
    u"troj dolů",                 // 31
    u"Mezera",                    // 32
    u"Vykřičník",                 // 33
    u"Uvozovky",                  // 34
    u"nambr",                     // 35
    u"dolar",                     // 36
    u"procento",                  // 37
    u"end",                       // 38
    u"apostrof",                  // 39
    u"levá kulatá závorka",       // 40
    u"pravá kulatá závorka",      // 41
    u"hvězdička",                 // 42
    u"plus",                      // 43
    u"čárka",                     // 44
    u"mínus",                     // 45
    u"tečka",                     // 46
    u"lomeno",                    // 47
    u"nula",                      // 48
    u"jedna",                     // 49
    u"dva",                       // 50
    u"tři",                       // 51
    u"čtyři",                     // 52
    u"pět",                       // 53
    u"šest",                      // 54
    u"sedm",                      // 55
    u"osm",                       // 56
    u"devět",                     // 57
    u"dvojtečka",                 // 58
    u"středník",                  // 59
    u"menší než",                 // 60
    u"rovná se",                  // 61
    u"větší než",                 // 62
    u"otazník",                   // 63
    u"zavináč",                   // 64
    u"a ",                        // 65
    u"bé ",                       // 66
    u"cé ",                       // 67
    u"dé ",                       // 68
    u"e ",                        // 69
    u"ef ",                       // 70
    u"gé ",                       // 71
    u"há ",                       // 72
    u"i ",                        // 73
    u"jé ",                       // 74
    u"ká ",                       // 75
    u"el ",                       // 76
    u"em ",                       // 77
    u"en ",                       // 78
    u"o ",                        // 79
    u"pé ",                       // 80
    u"kvé ",                      // 81
    u"er ",                       // 82
    u"es ",                       // 83
    u"té ",                       // 84
    u"u ",                        // 85
    u"vé ",                       // 86
    u"dvojvé ",                   // 87
    u"iks ",                      // 88
    u"ypsilon ",                  // 89
    u"zed ",                      // 90
    u"levá hranatá závorka",      // 91
    u"zpětné lomítko",            // 92
    u"pravá hranatá závorka",     // 93
    u"stříška",                   // 94
    u"podtržení",                 // 95
    u"obrácený apostrof",         // 96
    u"a",                         // 97
    u"bé",                        // 98
    u"cé",                        // 99
    u"dé",                        // 100
    u"e",                         // 101
    u"ef",                        // 102
    u"gé",                        // 103
    u"há",                        // 104
    u"i",                         // 105
    u"jé",                        // 106
    u"ká",                        // 107
    u"el",                        // 108
    u"em",                        // 109
    u"en",                        // 110
    u"o",                         // 111
    u"pé",                        // 112
    u"kvé",                       // 113
    u"er",                        // 114
    u"es",                        // 115
    u"té",                        // 116
    u"u",                         // 117
    u"vé",                        // 118
    u"dvojvé",                    // 119
    u"iks",                       // 120
    u"ypsilon",                   // 121
    u"zet",                       // 122
    u"levá složená závorka",      // 123
    u"svislá čára",               // 124
    u"pravá složená závorka",     // 125
    u"tilda",                     // 126
    u"znak 127",                  // 127
    u"euro",                      // 128
    u"znak 129",                  // 129
    u"dolní apostrof",            // 130
    u"znak 131",                  // 131
    u"dolní uvozovky",            // 132
    u"trojtečka",                 // 133
    u"kříž",                      // 134
    u"dvojkříž",                  // 135
    u"stříška",                   // 136
    u"promile",                   // 137
    u"eš ",                       // 138
    u"menší než",                 // 139
    u"es s čárkou",               // 140
    u"tě ",                       // 141
    u"žed ",                      // 142
    u"zed s čárkou ",             // 143
    u"znak 144",                  // 144
    u"obrácený apostrof",         // 145
    u" apostrof",                 // 146
    u"obrácené uvozovky nahoře",  // 147
    u"uvozovky nahoře",           // 148
    u"odrážka",                   // 149
    u"pomlčka",                   // 150
    u"dlouhá pomlčka",            // 151
    u"znak 152",                  // 152
    u"obchodní značka",           // 153
    u"eš",                        // 154
    u"větší než",                 // 155
    u"es s čárkou",               // 156
    u"tě",                        // 157
    u"žed",                       // 158
    u"zed s čárkou",              // 159
    u"mezera",                    // 160
    u"háček",                     // 161
    u"znak 162",                  // 162
    u"znak 163",                  // 163
    u"znak 164",                  // 164
    u"á s ocáskem ",              // 165
    u"znak 166",                  // 166
    u"paragraf",                  // 167
    u"znak 168",                  // 168
    u"kopyrajt",                  // 169
    u"es s ocáskem ",             // 170
    u"mnohem menší",              // 171
    u"znak 172",                  // 172
    u"znak 173",                  // 173
    u"registrační značka",        // 174
    u"zed s tečkou ",             // 175
    u"stupeň",                    // 176
    u"plusmínus",                 // 177
    u"znak 178",                  // 178
    u"znak 179",                  // 179
    u"čárka",                     // 180
    u"mí",                        // 181
    u"znak 182",                  // 182
    u"znak 183",                  // 183
    u"znak 184",                  // 184
    u"a s ocáskem",               // 185
    u"es s ocáskem",              // 186
    u"mnohem větší",              // 187
    u"el s apostrofem ",          // 188
    u"uvozovky",                  // 189
    u"el s apostrofem",           // 190
    u"zed s tečkou",              // 191
    u"er s čárkou ",              // 192
    u"a s čárkou ",               // 193
    u"a se stříškou ",            // 194
    u"a s háčkem ",               // 195
    u"a přehlasované ",           // 196
    u"el s čárkou ",              // 197
    u"cé s čárkou ",              // 198
    u"cé s ocáskem ",             // 199
    u"čé ",                       // 200
    u"e s čárkou ",               // 201
    u"e s ocáskem",               // 202
    u"e přehlasované ",           // 203
    u"é s háčkem ",               // 204
    u"i s čárkou ",               // 205
    u"i se stříškou ",            // 206
    u"dě ",                       // 207
    u"znak 208",                  // 208
    u"en s čárkou ",              // 209
    u"eň ",                       // 210
    u"ó s čárkou ",               // 211
    u"ó se stříškou ",            // 212
    u"ó s dvěma čárkami ",        // 213
    u"ó přehlasované ",           // 214
    u"krát",                      // 215
    u"eř ",                       // 216
    u"ú s kroužkem ",             // 217
    u"ú s čárkou ",               // 218
    u"ú s dvěma čárkami",         // 219
    u"ú přehlasované ",           // 220
    u"ypsilon s čárkou ",         // 221
    u"té s ocáskem ",             // 222
    u"ostré es",                  // 223
    u"er s čárkou",               // 224
    u"á s čárkou",                // 225
    u"á se stříškou",             // 226
    u"á s háčkem",                // 227
    u"á přehlasované",            // 228
    u"el s čárkou",               // 229
    u"cé s čárkou",               // 230
    u"cé s ocáskem",              // 231
    u"čé",                        // 232
    u"é s čárkou",                // 233
    u"é s ocáskem",               // 234
    u"é přehlasované",            // 235
    u"é s háčkem",                // 236
    u"í s čárkou",                // 237
    u"í se stříškou",             // 238
    u"dě",                        // 239
    u"dé se stříškou",            // 240
    u"en s čárkou",               // 241
    u"eň",                        // 242
    u"ó s čárkou",                // 243
    u"ó se stříškou",             // 244
    u"ó se dvěma čarami",         // 245
    u"ó přehlasované",            // 246
    u"děleno",                    // 247
    u"eř",                        // 248
    u"ů s kroužkem",              // 249
    u"ú s čárkou",                // 250
    u"ú se dvěma čarami",         // 251
    u"ú přehlasované",            // 252
    u"ypsilon s čárkou",          // 253
    u"té s ocáskem",              // 254
    u"znak 255",                  // 255
};

}  // namespace

// No range check is needed because a std::uint8_t cannot exceed 255 and kNames has 256 entries.
// Keep one string for each code, in order: a dropped line would shift every later name and leave
// the last pointer null, from which a string view cannot be built. The view refers to a string
// literal, so it stays valid for the whole run and the caller frees nothing. Its length is found
// by scanning to the terminating zero, so trailing spaces are part of the result: 65 gives "a "
// with a space, 97 gives "a" without one.
std::u16string_view letterName(std::uint8_t cp1250Code) {
  return kNames[cp1250Code];
}

// Goes through cp1250Code, the reverse lookup in Text.cpp, so names follow the same table that
// decodes files. For example U+010D is not below 0x80, is found at index 104 of the upper half,
// becomes code 232 and is named "čé"; its capital U+010C becomes 200, "čé " with the space. Test
// the optional itself, not the number in it: U+0000 has the valid code 0 and the name "nul". Half
// of a surrogate pair is in neither half of the code page and gives nullopt, so characters beyond
// U+FFFF have no name here.
std::optional<std::u16string_view> letterNameOf(char16_t c) {
  const auto code = cp1250Code(c);
  if (!code) return std::nullopt;
  return letterName(*code);
}

}  // namespace platform::text
