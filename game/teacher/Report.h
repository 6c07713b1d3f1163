// SPDX-License-Identifier: GPL-3.0-or-later
// `hadanka --report [--since YYYY-MM-DD] [-o FILE.html] [--log [NAME=]FILE|FOLDER]...`: the
// results logs as one page a teacher opens in a browser. The page is self-contained: its style
// and its chart (SVG) are in it, it loads nothing and runs no script.
//
// One log (the pupil's own, by default) gives the pupil's report. Several logs, or a folder
// searched for them (a class's homes on a share), give a report over the class: each log is a
// pupil, named by the teacher (`--log Jana=FILE`) or after the log's owner, and a table per
// pupil stands beside the tables per day and list. Over many days the rows are weeks or months,
// so that 30 pupils and a school year still fit a page.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "game/teacher/ResultsLog.h"

namespace hadanka {

struct ReportOptions {
  QDate since;  // records before this day are left out; invalid = all
};

// The records of one pupil's log.
struct PupilLog {
  QString pupil;                    // as the page names the pupil
  std::vector<WordResult> records;  // the log, in file order
  std::vector<WordResult> unsaved;  // records the game could not write into the log
};

// The whole page over several pupils' logs (a class report when there are two or more).
QString BuildReportHtml(const std::vector<PupilLog>& logs, const ReportOptions& options);
// The page of one log.
QString BuildReportHtml(const std::vector<WordResult>& records, const ReportOptions& options);

// The records of the side file that the log itself lacks: those the game could not write.
std::vector<WordResult> UnsavedRecords(const std::vector<WordResult>& log,
                                       const std::vector<WordResult>& sideFile);

// Exit status: 0 the page was written, 1 a log cannot be read or the page written, 2 bad
// usage.
int RunReportCommand(const QStringList& arguments);

}  // namespace hadanka
