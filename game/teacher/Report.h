// `hadanka --report [--since YYYY-MM-DD] [-o FILE.html]`: the results log as one page a
// teacher opens in a browser. The page is self-contained: its style and its chart (SVG) are in
// it, it loads nothing and runs no script.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "game/teacher/ResultsLog.h"

namespace hadanka {

struct ReportOptions {
  QDate since;  // records before this day are left out; invalid = all
  QString logPath;
};

// The whole page. records: the log, in file order.
QString BuildReportHtml(const std::vector<WordResult>& records, const ReportOptions& options);

// Exit status: 0 the page was written, 1 the log cannot be read or the page written, 2 bad
// usage.
int RunReportCommand(const QStringList& arguments);

}  // namespace hadanka
