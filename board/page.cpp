// SPDX-License-Identifier: MIT
#include "page.h"

#include "names.h"
#include "tickets.h"

namespace {

// The whole style sheet goes inline in the page, so the page needs no other request.
const char* const kStyle = R"(
body { font-family: sans-serif; background: #1d2330; color: #e8e4d8; margin: 2em auto; max-width: 52em; padding: 0 1em; }
h1 { font-weight: normal; letter-spacing: 0.05em; }
h1 small { font-size: 55%; color: #b9b2a0; margin-left: 0.6em; }
h2 { font-weight: normal; border-bottom: 1px solid #4a5266; padding-bottom: 0.2em; margin-top: 1.6em; }
table { border-collapse: collapse; width: 100%; }
th, td { padding: 0.3em 0.6em; text-align: left; }
th { color: #b9b2a0; font-weight: normal; font-size: 90%; }
th.n, td.n { text-align: right; font-variant-numeric: tabular-nums; }
tr:nth-child(even) td { background: #252c3b; }
a { color: #f0b85a; }
a.play { display: inline-block; border: 1px solid #f0b85a; padding: 0.4em 1.2em; border-radius: 4px; text-decoration: none; }
p.empty { color: #b9b2a0; }
footer { margin-top: 2em; font-size: 85%; color: #8f8a7c; }
)";

// Converts periods, at 64 per second, into minutes and zero-padded seconds: 4000 periods are 62 s,
// shown as "1:02". Minutes are not padded and may pass 59.
std::string PlayTime(int64_t periods) {
    const int64_t s = periods / 64;
    return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

std::string ShortTime(int64_t unixSeconds) {
    return UtcText(unixSeconds, "%Y-%m-%d %H:%M");
}

// One row per entry, using the rank stored in the entry. An empty list gives a paragraph instead,
// and emptyText is inserted unescaped, so callers pass fixed text. The name is the only entry
// field escaped; the rest are numbers or generated times.
std::string Table(const std::vector<BoardEntry>& entries, bool withGame, const char* emptyText) {
    if (entries.empty()) return std::string("<p class=\"empty\">") + emptyText + "</p>\n";
    std::string html =
        "<table>\n<tr><th class=\"n\">#</th><th>name</th><th class=\"n\">score</th><th class=\"n\">stage</th>"
        "<th class=\"n\">time</th><th>date (UTC)</th><th></th></tr>\n";
    for (const BoardEntry& e : entries) {
        html += "<tr><td class=\"n\">" + std::to_string(e.rank) + "</td><td>" + HtmlEscape(e.name) +
                "</td><td class=\"n\">" + std::to_string(e.score) + "</td><td class=\"n\">" + std::to_string(e.stage) +
                "</td><td class=\"n\">" + PlayTime(e.periods) + "</td><td>" + ShortTime(e.created) + "</td><td>";
        const std::string id = std::to_string(e.id);
        // The watch link needs the browser game, so it appears only with withGame; the raw
        // recording link always appears.
        if (withGame) html += "<a href=\"" + HtmlEscape(WatchLink(e.id)) + "\">watch</a> · ";
        html += "<a href=\"/api/games/" + id + "/replay\">recording</a></td></tr>\n";
    }
    return html + "</table>\n";
}

}  // namespace

std::string IsoTime(int64_t unixSeconds) {
    return UtcText(unixSeconds, "%Y-%m-%dT%H:%M:%SZ");
}

// The browser game fetches the replay named in the query. That value holds only digits and
// slashes, so it needs no URL encoding.
std::string WatchLink(int64_t id) {
    return "/play/?replay=/api/games/" + std::to_string(id) + "/replay";
}

// Today's table comes before the all-time table. day is escaped because it is inserted as text,
// and withGame adds both the play button and the watch links.
std::string HallOfFamePage(const std::vector<BoardEntry>& allTime, const std::vector<BoardEntry>& today,
                           const std::string& day, bool withGame) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>Tolvenar: hall of fame</title>\n<style>";
    html += kStyle;
    html += "</style>\n</head>\n<body>\n<h1>Tolvenar <small>명예의 전당 · hall of fame</small></h1>\n";
    html += "<p>Every score here was checked by playing its recording again on the board.</p>\n";
    if (withGame) html += "<p><a class=\"play\" href=\"/play/\">play</a></p>\n";
    html += "<h2>Today, " + HtmlEscape(day) + "</h2>\n";
    html += Table(today, withGame, "No game on today's seed yet.");
    html += "<h2>All time</h2>\n";
    html += Table(allTime, withGame, "No game yet.");
    html += "<footer>The day changes at midnight UTC. The API: <a href=\"/api/top?limit=10\">/api/top</a>.</footer>\n";
    html += "</body>\n</html>\n";
    return html;
}
