#pragma once
#include <QAbstractListModel>
#include <cstdint>
#include <vector>

#include "buffer/buffer_lines.h"

// The lines of a buffer for a list view, each built only when the view asks for it, with a row
// of its own before each line that holds a marked offset (a chain's part starts there).
// The model reads the buffer in place, so the buffer must outlive it.
class BufferLinesModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit BufferLinesModel(QObject* parent = nullptr);

    // Lists the lines from `start` on, and the marks among them; no rows are shown until ShowLines.
    void SetBuffer(const uint8_t* data, uint32_t length, uint32_t start, const std::vector<BufferMark>& marks = {});
    // Shows the first `count` lines, with the marks before them (rows only ever grow).
    void ShowLines(int count);

    int LineCount() const;
    // The row's text: a buffer line, or a mark's text.
    QString LineText(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct ListedMark {
        int row;
        QString text;
    };
    // The marks listed before `row`; `mark` is the row's own when it is one.
    int MarksBefore(int row, const ListedMark*& mark) const;

    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    uint32_t start = 0;
    int lineCount = 0;
    int shownRows = 0;
    std::vector<ListedMark> listedMarks;   // by row
};
