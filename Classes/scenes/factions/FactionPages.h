// The ten-row pages of the faction list, the applications and the members: what has been received,
// which page is shown and which page request is awaited.
//
// Pages are fetched in order and appended. A page request for page p + 1 goes out only when exactly
// p × 10 rows are held, with the number of rows held as its offset; an answer is appended only when
// the rows held still equal the offset of the latest request, so a late, repeated or refused page
// never lands where another page belongs. While the page shown has not arrived, Next does nothing;
// Previous and Next then ask for it again.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

template <class Row>
class FactionPages {
public:
    static constexpr int kRowsPerPage = 10;

    // How the page count is worked out: the faction list rounds up (1 for an empty list), the
    // applications and the members count total ÷ 10 + 1.
    enum class PageCount { RoundedUp, OneMore };
    // What Next asks of the screen.
    enum class Step { Nothing, Shown, Request };

    explicit FactionPages(PageCount kind) : m_kind(kind) {}

    int pageShown() const { return m_pageShown; }
    int pagesRequested() const { return m_pagesRequested; }
    int rowsShown() const { return m_rowsShown; }
    int total() const { return m_total; }
    const std::vector<Row>& rows() const { return m_rows; }
    // The offset the page request sends.
    int requestOffset() const { return m_expectedOffset; }

    int pageCount() const {
        if (m_total <= 0) return 1;
        if (m_kind == PageCount::OneMore) return m_total / kRowsPerPage + 1;
        return m_total / kRowsPerPage + (m_total % kRowsPerPage != 0 ? 1 : 0);
    }

    // Forgets every row: page 1 is shown (empty) and asked for again from offset 0.
    void reset() {
        m_rows.clear();
        m_pageShown = 1;
        m_pagesRequested = 1;
        m_rowsShown = 0;
        m_expectedOffset = 0;
    }

    // An answer: appended and shown on the page when it is the page awaited; false when dropped.
    bool accept(int total, std::vector<Row> rows) {
        if (m_expectedOffset < 0 || static_cast<int64_t>(m_rows.size()) != m_expectedOffset) return false;
        m_total = total;
        for (Row& row : rows) m_rows.push_back(std::move(row));
        m_expectedOffset = -1;
        showRows(static_cast<int>(rows.size()));
        return true;
    }

    // Previous: false on page 1.
    bool previous() {
        if (m_pageShown <= 1) return false;
        --m_pageShown;
        showRows(kRowsPerPage);
        return true;
    }

    // Next: nothing on the last page or while the page shown is missing; the page from the rows
    // held when some are here; else a request for it (the page shown moves on at once).
    Step next() {
        if (m_pageShown >= pageCount()) return Step::Nothing;
        const int64_t held = static_cast<int64_t>(m_rows.size());
        const int64_t nextEnd = static_cast<int64_t>(m_pageShown + 1) * kRowsPerPage;
        // The next page's rows are here: all of them, or as many as a page answer brought beyond
        // its ten (an answer is never cut into pages it did not ask for).
        if (held >= m_total || held >= nextEnd || held > static_cast<int64_t>(m_pageShown) * kRowsPerPage) {
            ++m_pageShown;
            showRows(kRowsPerPage);
            return Step::Shown;
        }
        if (held != static_cast<int64_t>(m_pageShown) * kRowsPerPage) return Step::Nothing;
        ++m_pageShown;
        m_pagesRequested = m_pageShown;
        m_expectedOffset = static_cast<int>(held);
        m_rowsShown = 0;
        return Step::Request;
    }

    // The row at place i (0 .. 9) of the page shown, or null when the page has no such row.
    const Row* rowOnPage(int i) const {
        if (i < 0 || i >= m_rowsShown) return nullptr;
        const int64_t index = indexOnPage(i);
        if (index < 0 || index >= static_cast<int64_t>(m_rows.size())) return nullptr;
        return &m_rows[static_cast<size_t>(index)];
    }
    // The index in the rows received of place i of the page shown.
    int64_t indexOnPage(int i) const { return static_cast<int64_t>(m_pageShown - 1) * kRowsPerPage + i; }

private:
    // Never more than a page, nor more than the rows held from the page's start.
    void showRows(int wanted) {
        const int64_t start = static_cast<int64_t>(m_pageShown - 1) * kRowsPerPage;
        const int64_t available = static_cast<int64_t>(m_rows.size()) - start;
        m_rowsShown = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>({wanted, kRowsPerPage, available})));
    }

    PageCount m_kind;
    std::vector<Row> m_rows;
    int m_total = 0;
    int m_pageShown = 1;
    int m_pagesRequested = 1;
    int m_rowsShown = 0;
    int m_expectedOffset = 0;
};
