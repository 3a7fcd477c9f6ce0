#include "ui/buffer_lines_model.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

BufferLinesModel::BufferLinesModel(QObject* parent) : QAbstractListModel(parent) {}

void BufferLinesModel::SetBuffer(const uint8_t* data, uint32_t byteCount, uint32_t firstOffset,
                                 const std::vector<BufferMark>& marks) {
    beginResetModel();
    bytes = data;
    length = data ? byteCount : 0;
    start = firstOffset;
    lineCount = static_cast<int>(BufferLineCount(length, start));
    shownRows = 0;
    listedMarks.clear();
    for (const BufferMark& mark : marks) {
        if (mark.offset >= start && mark.offset < length) {
            const auto line = static_cast<int>((mark.offset - start) / kBufferLineBytes);
            listedMarks.push_back({line + static_cast<int>(listedMarks.size()), QString::fromStdString(mark.text)});
        }
    }
    endResetModel();
}

void BufferLinesModel::ShowLines(int count) {
    count = std::min(count, lineCount);
    // A mark shows with the line it stands before: the k-th stands before line row - k.
    int rows = count;
    for (size_t k = 0; k < listedMarks.size(); ++k) {
        if (listedMarks[k].row - static_cast<int>(k) < count) {
            ++rows;
        }
    }
    if (rows <= shownRows) {
        return;
    }
    beginInsertRows(QModelIndex(), shownRows, rows - 1);
    shownRows = rows;
    endInsertRows();
}

int BufferLinesModel::LineCount() const {
    return lineCount;
}

int BufferLinesModel::MarksBefore(int row, const ListedMark*& mark) const {
    const auto after = std::lower_bound(listedMarks.begin(), listedMarks.end(), row,
                                        [](const ListedMark& listed, int wanted) { return listed.row < wanted; });
    mark = after != listedMarks.end() && after->row == row ? &*after : nullptr;
    return static_cast<int>(after - listedMarks.begin());
}

QString BufferLinesModel::LineText(int row) const {
    const ListedMark* mark = nullptr;
    const int line = row - MarksBefore(row, mark);
    if (mark) {
        return mark->text;
    }
    const uint32_t offset = start + static_cast<uint32_t>(line) * kBufferLineBytes;
    return QString::fromStdString(BufferLine(bytes, length, offset));
}

int BufferLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows;
}

QVariant BufferLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shownRows) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return LineText(index.row());
    }
    const ListedMark* mark = nullptr;
    MarksBefore(index.row(), mark);
    if (!mark) {
        return {};
    }
    switch (role) {
    case Qt::BackgroundRole:
        // A band across the list: where a part begins stands out from the lines around it.
        return QGuiApplication::palette().button();
    case Qt::FontRole: {
        QFont bold;   // the list's own font otherwise
        bold.setBold(true);
        return bold;
    }
    case Qt::ToolTipRole:
        return mark->text;   // a long type name runs past the list's width
    default:
        return {};
    }
}
