// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/dictgen/Loanwords.h"

#include "platform/text/Text.h"

namespace mluvix::dictgen {

const std::vector<LoanLine>& LoanLines() {
  static const std::vector<LoanLine> lines = {
      // A loan word that holds a native part below (festival: -stiv- as in lstivý).
      {u"*festiv*", u"festyv"},
      // Native parts: soft as the rules read them. "proti" (against) is a native prefix before
      // many loan-looking parts (protikorupční, protivný); tikat, tikot, tiknout and motika are
      // native; poctivý, uctivý, lstivý, závistivý, čtivý, štika and dostizích have a soft ť.
      {u"*proti*", u"proti"},
      {u"*tikat*", u"tikat"},
      {u"*tikot*", u"tikot"},
      {u"*tikn*", u"tikn"},
      {u"*motik*", u"motik"},
      {u"*ctiv*", u"ctiv"},
      {u"*stiv*", u"stiv"},
      {u"*čtiv*", u"čtiv"},
      {u"*štik*", u"štik"},
      {u"*dostiz*", u"dostiz"},
      // Native adjectives in -tivý (chtivý, lichotivý, přívětivý, fintivý) and their nouns in
      // -tivost; borrowed ones end in -tivní (aktivní) instead.
      {u"*tivý*", u"tivý"},
      {u"*tivá*", u"tivá"},
      {u"*tivé*", u"tivé"},
      {u"*tiví*", u"tiví"},
      {u"*tivost*", u"tivost"},
      // Loan parts. Beginnings: dis- (diskuse, distribuce, disk), dia- (diagnóza, dialog,
      // diamant), dig- (digitální), dipl- (diplom), dire-, diri- (direktor, dirigent),
      // anti- (antibiotikum).
      {u"dis*", u"dys"},
      {u"dia*", u"dya"},
      {u"dig*", u"dyg"},
      {u"dipl*", u"dypl"},
      {u"dire*", u"dyre"},
      {u"diri*", u"dyri"},
      {u"anti*", u"anty"},
      // Parts anywhere: -dikt- (diktát, benediktin), -dio-, -diu- (rádio, studio, médium),
      // -tik- and -tick- (politika, matematika, kritický), -tiv- (aktivní, pozitivní),
      // -tiz- (amortizace), -tism-, -tist- (revmatismus, adventista), -nism-, -nist-
      // (organismus, komunista), -chnik-, -chnic- (technika, mechanický).
      {u"*dikt*", u"dykt"},
      {u"*dio*", u"dyo"},
      {u"*diu*", u"dyu"},
      {u"*tick*", u"tyck"},
      {u"*tik*", u"tyk"},
      {u"*tiv*", u"tyv"},
      {u"*tiz*", u"tyz"},
      {u"*tism*", u"tysm"},
      {u"*tist*", u"tyst"},
      {u"*nism*", u"nysm"},
      {u"*nist*", u"nyst"},
      {u"*chnik*", u"chnyk"},
      {u"*chnic*", u"chnyc"},
      // Endings: -nie, -die (harmonie, kolonie, melodie, komedie).
      {u"*nie", u"nye"},
      {u"*die", u"dye"},
  };
  return lines;
}

const DictionaryTable& LoanTable() {
  static const DictionaryTable table = [] {
    std::string text;
    for (const LoanLine& l : LoanLines())
      text += platform::text::toUtf8(l.key) + " " + platform::text::toUtf8(l.replacement) + "\n";
    return ParseDictionary(text);
  }();
  return table;
}

std::u16string HardenLoanWord(std::u16string_view word) {
  return LookupToken(LoanTable(), word);
}

bool IsLoanCandidate(std::u16string_view word) {
  return HardenLoanWord(word) != word;
}

}  // namespace mluvix::dictgen
