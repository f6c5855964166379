/*
 * Turns one row of a run's report into a status and into the outcome text the window shows for it.
 * statusOf reads only the row's input, skipped and converted fields. outcomeText looks up a fixed
 * "Msg" entry for converted and skipped files. For a failed file it maps the problem kind to its
 * key through kProblemKeys, then wraps that reason with the detail and the system's error text
 * when they are present.
 */
#include "gui/tasks/file_outcome.h"

#include "gui/dialogs/warning.h"
#include "run/worker.h"

#include <cstring>
#include <string>
#include <string_view>

namespace quorlin::gui {

namespace {

struct ProblemKey {
    Problem kind;
    std::string_view key; // in the group "Msg"
};

// Searched from the top by problemKey, so the first entry with a matching kind gives the key.
constexpr ProblemKey kProblemKeys[] = {
    {Problem::Missing, "Reason missing"},
    {Problem::NotAFile, "Reason not a file"},
    {Problem::Unreadable, "Reason unreadable"},
    {Problem::TooLarge, "Reason too large"},
    {Problem::Empty, "Reason empty"},
    {Problem::HeaderOnly, "Reason header only"},
    {Problem::CutShort, "Reason cut short"},
    {Problem::UnsupportedDepth, "Reason depth"},
    {Problem::NotTarga, "Reason not targa"},
    {Problem::NotDecoded, "Reason not decoded"},
    {Problem::ChangedWhileRead, "Reason changed"},
    {Problem::RefusedAsInput, "Reason same as input"},
    {Problem::NotEncoded, "Reason not encoded"},
    {Problem::NotWritten, "Reason not written"},
};

std::string_view problemKey(Problem kind) {
    for (const ProblemKey& k : kProblemKeys)
        if (k.kind == kind) return k.key;
    // A kind with no entry in the table is shown with the not-decoded reason.
    return "Reason not decoded";
}

} // namespace

FileStatus statusOf(const FileReport& row) {
    if (row.input.empty()) return FileStatus::Unknown; // never reached: the run stopped first
    // Skipped is checked before converted, so a skipped row is never reported as converted or
    // failed.
    if (row.skipped) return FileStatus::Skipped;
    return row.converted ? FileStatus::Converted : FileStatus::Failed;
}

QString outcomeText(const TextTable& texts, FileStatus status, const FileProblem& problem) {
    switch (status) {
    case FileStatus::Unknown: return {};
    case FileStatus::Converted: return uiText(texts.lookup("Msg", "Reason converted"));
    case FileStatus::Skipped: return uiText(texts.lookup("Msg", "Reason skipped"));
    case FileStatus::Failed: break;
    }
    // The detail is wrapped first and the error text wraps that result, e.g. "cut short" becomes
    // "cut short (truncated RLE data)" and then has the error appended.
    std::string text(texts.lookup("Msg", problemKey(problem.kind)));
    if (!problem.detail.empty())
        text = fillMessage(texts.lookup("Msg", "Reason detail"), text, problem.detail);
    // Only the window's thread asks, so the system's shared buffer is safe here.
    if (problem.error != 0)
        text = fillMessage(texts.lookup("Msg", "Reason error"), text, std::strerror(problem.error));
    return uiText(text);
}

} // namespace quorlin::gui
