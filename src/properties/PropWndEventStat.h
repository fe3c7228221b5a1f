#pragma once
// The "Event Statistics" table without its window: one row per tracking
// event of every source in use, then per combination of those sources,
// then per global combination, each with its definition (type, object,
// condition), its live value, its output line, its count and its last and
// cumulative time and track length. Cells of an event are coloured with
// the event's colour while it is true.
//
// The grid (EventStatGrid) lays out the columns and the two heading rows
// and turns a double click and the pop-up menu into the frame's messages
// 1033 (show the event's editor), 1034 (reset the row's event) and 1035
// (reset every event). The view (EventStatView) keeps the row records and
// fills the cells.
//
// A results pass copies what it shows of every event under each engine's
// lock (and the program events lock for the global combinations), polls
// the trigger box under its lock alone for the pulse lines the events
// drive (a signal cell is coloured while its pulse runs), and then fills
// the cells with no lock held. When the lists no longer match the rows (an
// event or combination added or deleted anywhere) the rows are built again
// first. The frame coalesces the results messages of all sources into a
// few passes a second.
//
// Threading: user-interface thread.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zorvui/GridModel.h"

namespace brennot {
class ChannelEngine;
class EngineContext;
}  // namespace brennot

namespace brennot::properties {

/// Columns of the table.
enum EventStatColumn : int {
    kStatName = 0,
    kStatType = 1,
    kStatObject = 2,
    kStatCondition = 3,
    kStatValue = 4,
    kStatSignal = 5,
    kStatCount = 6,
    kStatLastTime = 7,
    kStatTotalTime = 8,
    kStatLastLength = 9,
    kStatTotalLength = 10,
};

inline constexpr int kStatisticsPaneId = 913;
/// The frame's messages (WM_USER + 9, + 10, + 11).
inline constexpr int kMsgStatRowChosen = 1033;
inline constexpr int kMsgStatRowReset = 1034;
inline constexpr int kMsgStatResetAll = 1035;
inline constexpr int kMenuResetSelected = 4000;
inline constexpr int kMenuResetAll = 5000;

/// A row's event: kind 0 tracking event, 3 a source's combination (with
/// the source), 1 a global combination (source -1); index in its list.
struct EventStatRow {
    int kind = 0;
    int source = -1;
    int index = -1;
    bool operator==(const EventStatRow&) const = default;
};

/// The program as the table sees it.
class EventStatHost {
public:
    virtual ~EventStatHost() = default;
    /// The engine of source 0-7; null when the slot or its engine is missing.
    virtual ChannelEngine* Engine(int source) = 0;
    virtual EngineContext* SharedContext() = 0;
    /// The sources whose events the table shows, ascending.
    virtual std::vector<int> SourcesInUse() = 0;
    virtual bool PhotometryMode() const = 0;
    /// 0 none, 1 object contour, 2 LEDs, 3 and 4 colour markers, 5 body contour.
    virtual int TrackingMode() const = 0;
    /// Posts `message` (1033, 1034 or 1035) with the row to the main frame.
    virtual void PostRowMessage(int message, int row) = 0;
};

/// The grid: columns, headings, the double click and the pop-up menu.
class EventStatGrid : public zorvui::GridCtrl {
public:
    explicit EventStatGrid(EventStatHost& host) : host_(host) {}

    void OnSetup() override;
    void OnDoubleClick(int col, int row) override;
    bool OnMenuStart(int col, int row, int section) override;
    void OnMenuCommand(int col, int row, int section, int item) override;
    zorvui::ColorRef OnDefaultBackColor(int) override { return dataColor_; }

    zorvui::ColorRef GetDataColour() const { return dataColor_; }
    zorvui::ColorRef GetHeadingColour() const { return zorvui::kGridHeadingColor; }
    /// The cell shows its number with `decimals` decimals; 0 to 3 also set it to 0.
    void SetCellDecimals(int col, int row, int decimals);
    /// The items of the pop-up menu (filled when it opens over data cells).
    const std::vector<std::pair<int, std::string>>& MenuItems() const { return menu_; }

private:
    EventStatHost& host_;
    zorvui::ColorRef dataColor_ = zorvui::Rgb(255, 255, 255);
    std::vector<std::pair<int, std::string>> menu_;
    /// The row of the last double click or menu command.
    int statisticsRow_ = -1;
};

/// Joins the results messages of every source into at most one table
/// refresh per interval: a request while one is pending is dropped, the
/// first after a refresh waits out the rest of the interval.
class RefreshCoalescer {
public:
    explicit RefreshCoalescer(double interval = 1.0 / 30.0) : interval_(interval) {}
    /// A request at `now` (seconds): the delay after which the pending
    /// refresh is to run; none while one is pending already.
    std::optional<double> Request(double now)
    {
        if (pending_) return std::nullopt;
        pending_ = true;
        const double wait = last_ + interval_ - now;
        return wait > 0.0 ? wait : 0.0;
    }
    /// The pending refresh ran at `now`.
    void Ran(double now)
    {
        pending_ = false;
        last_ = now;
    }

private:
    double interval_;
    double last_ = -1e9;
    bool pending_ = false;
};

class EventStatView {
public:
    explicit EventStatView(EventStatHost& host);
    EventStatView(const EventStatView&) = delete;
    EventStatView& operator=(const EventStatView&) = delete;

    EventStatGrid& Grid() { return grid_; }
    const std::vector<EventStatRow>& Rows() const { return rows_; }
    /// The row of an event, -1 when it has none.
    int RowOf(int kind, int source, int index) const;
    /// The row's event; none for a row the table lacks.
    std::optional<EventStatRow> GetRowInfo(int row) const;

    /// Adds the row of one event at its place in the order (kind 0, 3 or 1;
    /// a global one with source -1).
    void AddEventRow(int source, int index, int kind);
    /// Removes the row of an event; the later events of the same source and
    /// kind take the index one lower. An event without a row is ignored.
    void RemoveEventRow(int source, int index, int kind);
    void RemoveAllRows();
    /// The rows of every event of the sources in use and of the global
    /// combinations, with their texts and the track-length heading.
    void RebuildTable();
    /// Every row's definition again (names, short names, types, objects,
    /// conditions, signals) as the engines have them now, e.g. after a
    /// zone or sequence was renamed; the rows are built again first when
    /// they no longer match the lists.
    void RefreshDefinitions();
    /// "Track Length, in.", "Track Length, cm" or "Track Length, pixel" by
    /// source 0's calibration.
    void UpdateTrackLengthHeading();
    /// The column widths for a table `clientWidth` pixels wide: each column
    /// as wide as the sample text it must hold (as `textWidth` measures
    /// it) and a margin; the name column takes the rest, but never less
    /// than its heading needs.
    void FitColumns(int clientWidth, const std::function<int(const std::string&)>& textWidth);

    /// One results pass (message 1030): values, colours, counts, times
    /// and lengths of every row.
    void OnResultsReady();
    /// Message 1031: a tracking event ended.
    void OnEventEnded(int source, int index);
    void ResetAllStatistics();
    /// The cells of one event back to the start (its counts 0, no colour).
    void ResetEventStatistics(int source, int index, int kind);
    /// The colours of one event's cells back to normal.
    void ClearEventHighlights(int source, int index, int kind);
    /// Results passes made so far.
    int RefreshCount() const { return refreshes_; }

private:
    struct Shown;
    struct Cells;
    /// What the engines hold for the rows now, read under their locks.
    std::vector<Shown> ReadRows() const;
    /// Whether each animated event's pulse line is on at the trigger box now.
    void ReadPulseStates(std::vector<Shown>& shown) const;
    bool RowsMatchLists() const;
    void FillRow(int row, const Shown& s);
    void FillStatistics(int row, const Shown& s);
    void SetBack(int row, int col, std::optional<zorvui::ColorRef> colour);
    void ResetRowCells(int row);
    std::string LengthText(double pixels) const;

    EventStatHost& host_;
    EventStatGrid grid_;
    std::vector<EventStatRow> rows_;
    /// Per row: the state, signal and sequence cells coloured now.
    std::vector<std::array<bool, 3>> flags_;
    double unitsPerPixel_ = 1.0;
    bool calibrated_ = false;
    int refreshes_ = 0;
};

}  // namespace brennot::properties
