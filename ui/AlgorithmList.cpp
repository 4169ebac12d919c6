/*
 * A read-only combo box of every digest algorithm's name, with the second one selected at start.
 * Its popup rows are one pixel taller, and the visible count is fitted to kOpenedHeight.
 */
#include "AlgorithmList.h"

#include "Algorithms.h"
#include "ControlLayout.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace jiaoyan::ui {
namespace {

class TallerRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 1);
    }
};

} // namespace

AlgorithmList::AlgorithmList(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    for (std::size_t i = 0; i < kDigestCount; ++i)
        addItem(QString::fromLatin1(kAlgorithms[i].name));
    setCurrentIndex(1);
    setItemDelegate(new TallerRows(this));
    // Measures the first item with the new delegate. With 20 pixels kept back, a height of 400 and
    // rows of 20 give (400 - 20) / 20 = 19 visible rows. Both max calls keep a zero from dividing
    // or showing nothing.
    const int row = itemDelegate()->sizeHint(QStyleOptionViewItem(), model()->index(0, 0)).height();
    setMaxVisibleItems(std::max(1, (kOpenedHeight - 20) / std::max(1, row)));
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace jiaoyan::ui
