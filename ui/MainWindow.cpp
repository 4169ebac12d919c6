/*
 * Builds the tool's single fixed-size window from the kControls table and hands its widgets to the
 * page handlers. The constructor creates every row, parents before children, then fixes stacking
 * and Tab order from table order. Widgets are kept by name in m_controls. Drop targets go into
 * m_dropObjects, so control returns null for them. bindEvents must run after construction, since
 * it looks up the controls by name and connects them to a WindowEvents object.
 */
#include "MainWindow.h"

#include "AlgorithmList.h"
#include "Catalog.h"
#include "DropFrame.h"
#include "DropObject.h"
#include "PictureBox.h"
#include "PngImage.h"
#include "Resources.h"
#include "ResultBox.h"
#include "TabControl.h"
#include "TransparentLabel.h"
#include "WindowEvents.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <ranges>

namespace jiaoyan::ui {

// The flags give the window a title, system menu, minimize and close button but no maximize
// button, and setFixedSize below keeps it from being resized.
MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("jiaoyanMainWindow"));
    setWindowTitle(title());
    setWindowIcon(appIcon());
    setFixedSize(kClientWidth, kClientHeight);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);

    // create looks up existing names first, so rows already made as another row's parent are not
    // made twice.
    for (const ControlSpec& row : kControls)
        create(row);
    // Among siblings an earlier row lies on top: raise from the last row to the first.
    for (const ControlSpec& row : std::views::reverse(kControls))
        if (QWidget* w = control(row.name))
            w->raise();
    // Runs after all widgets exist, since it links them in pairs.
    orderFocusRing();

    // Moves focus to the shown inner page's verify button: index 0 gets the comparison button, any
    // other index the known-value button.
    connect(innerTabs(), &TabControl::currentChanged, this, [this](int index) {
        control(index == 0 ? kCompareVerifyButton : kCheckVerifyButton)->setFocus(Qt::TabFocusReason);
    });
    // Escape anywhere in the window closes it, which goes through closeEvent and its closing
    // signal.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

QString MainWindow::title() { return QString::fromUtf8(Catalog::text("文件校验工具   https://jiaoyan.invalid/   By: Vek")); }

QImage MainWindow::dropAreaPicture() {
    // Decoded once, on the first call; later calls return the same image.
    static const QImage picture = decodePng(resources::dropAreaPng);
    return picture;
}

QIcon MainWindow::appIcon() {
    QIcon icon;
    // The four sizes are added to one icon, so the platform can pick the size it needs.
    for (std::string_view png : {resources::appIcon16Png, resources::appIcon32Png, resources::appIcon48Png,
                                 resources::appIcon256Png})
        icon.addPixmap(QPixmap::fromImage(decodePng(png)));
    return icon;
}

QWidget* MainWindow::parentFor(const ControlSpec& row) const {
    // Rows without a parent sit directly on the window.
    if (!row.parent)
        return const_cast<MainWindow*>(this);
    QWidget* parent = m_controls.value(QString::fromUtf8(row.parent));
    // A tab control's row.page counts from 1, so page 1 maps to tabs->page(0).
    if (auto* tabs = qobject_cast<TabControl*>(parent))
        return tabs->page(row.page - 1);
    return parent;
}

QWidget* MainWindow::create(const ControlSpec& row) {
    const QString name = QString::fromUtf8(row.name);
    // Returns the widget already made under this name, so a row reached both as a parent and in
    // table order is built once.
    if (QWidget* existing = m_controls.value(name))
        return existing;
    // Builds a missing parent first by finding its row in kControls. This works recursively, so
    // deeper parents are made before the child that needs them.
    if (row.parent && !m_controls.value(QString::fromUtf8(row.parent))) {
        for (const ControlSpec& other : kControls)
            if (std::string_view(other.name) == row.parent)
                create(other);
    }
    QWidget* parent = parentFor(row);
    const QString text = QString::fromUtf8(Catalog::text(row.text));
    QWidget* widget = nullptr;
    switch (row.kind) {
    case ControlKind::ResultBox: widget = new ResultBox(parent); break;
    case ControlKind::Button: {
        auto* button = new QPushButton(text, parent);
        // Neither flag is set, so Enter in the window does not press a button.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        widget = button;
        break;
    }
    case ControlKind::InputBox: {
        auto* input = new QLineEdit(parent);
        // No length limit on the typed value. Drops are refused so files fall through to the drop
        // areas rather than into the text.
        input->setMaxLength(std::numeric_limits<int>::max());
        input->setAcceptDrops(false);
        widget = input;
        break;
    }
    case ControlKind::AlgorithmList: widget = new AlgorithmList(parent); break;
    case ControlKind::TransparentLabel: widget = new TransparentLabel(text, parent); break;
    case ControlKind::Frame: widget = new DropFrame(parent); break;
    case ControlKind::PictureBox: widget = new PictureBox(dropAreaPicture(), parent); break;
    case ControlKind::TabControl: {
        // Captions come from the kTabPages entry for this control. Null captions are skipped, so a
        // shorter page list can be padded with nulls.
        for (const TabPages& pages : kTabPages) {
            if (std::string_view(pages.tabControl) != row.name)
                continue;
            QStringList captions;
            for (const char* caption : pages.pages)
                if (caption)
                    captions << QString::fromUtf8(Catalog::text(caption));
            widget = new TabControl(captions, parent);
        }
        break;
    }
    // Drop objects get no geometry and do not go into m_controls. The raise and focus loops see
    // them as null and skip them.
    case ControlKind::DropObject: m_dropObjects.insert(name, new DropObject(name, this)); return nullptr;
    }
    widget->setObjectName(name);
    widget->setGeometry(row.left, row.top, row.width, row.height);
    // Pages are laid out only once the tab control has its geometry from the row.
    if (auto* tabs = qobject_cast<TabControl*>(widget))
        tabs->layoutPages();
    m_controls.insert(name, widget);
    return widget;
}

// Tab runs through the focusable controls in descending table order and wraps.
void MainWindow::orderFocusRing() {
    QWidget* previous = nullptr;
    // Walks the table from last to first and links each focusable widget after the one before it.
    // Rows without a widget, or whose widget takes no focus, are left out of the chain.
    for (const ControlSpec& row : std::views::reverse(kControls)) {
        QWidget* w = control(row.name);
        if (!w || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

TabControl* MainWindow::outerTabs() const { return static_cast<TabControl*>(control(kOuterTabs)); }
TabControl* MainWindow::innerTabs() const { return static_cast<TabControl*>(control(kInnerTabs)); }
ResultBox* MainWindow::resultBox() const { return static_cast<ResultBox*>(control(kResultBox)); }
AlgorithmList* MainWindow::algorithmList() const {
    return static_cast<AlgorithmList*>(control(kAlgorithmList));
}

void MainWindow::setResultText(const QByteArray& text) { resultBox()->setWholeText(text); }
void MainWindow::setResultPieces(QByteArrayList pieces) { resultBox()->setWholeTextPieces(std::move(pieces)); }
void MainWindow::appendResultText(const QByteArray& text) {
    resultBox()->appendAtEnd(text);
}
QByteArray MainWindow::knownValueText() const {
    return static_cast<QLineEdit*>(control(kKnownValueInput))->text().toUtf8();
}
int MainWindow::selectedAlgorithm() const { return algorithmList()->currentIndex(); }
void MainWindow::selectAlgorithm(int index) { algorithmList()->setCurrentIndex(index); }

void MainWindow::bindEvents(WindowEvents* h) {
    auto button = [this](const char* name) { return static_cast<QPushButton*>(control(name)); };
    // A click on the outer tabs lets the single-file page clear its result.
    connect(outerTabs(), &TabControl::clicked, h, &WindowEvents::clearOnOuterTabClick);
    // Queued: the drop returns to the drag source at once, before the file is read.
    connect(dropObject(kSingleDrop), &DropObject::filesDropped, h, &WindowEvents::showSingleFile,
            Qt::QueuedConnection);
    // Queued for the same reason as the single-file drop above.
    connect(dropObject(kFile1Drop), &DropObject::filesDropped, h, &WindowEvents::takeFile1,
            Qt::QueuedConnection);
    connect(dropObject(kFile2Drop), &DropObject::filesDropped, h, &WindowEvents::takeFile2,
            Qt::QueuedConnection);
    connect(button(kCompareVerifyButton), &QPushButton::clicked, h, &WindowEvents::verifyComparison);
    connect(button(kCompareResetButton), &QPushButton::clicked, h, &WindowEvents::resetComparison);
    connect(dropObject(kCheckDrop), &DropObject::filesDropped, h, &WindowEvents::takeCheckFile,
            Qt::QueuedConnection);
    connect(button(kCheckVerifyButton), &QPushButton::clicked, h, &WindowEvents::verifyKnownValue);
    connect(button(kCheckResetButton), &QPushButton::clicked, h, &WindowEvents::resetKnownValue);
    // Every edit of the known value, typed or pasted, lets the page adjust the chosen algorithm.
    connect(static_cast<QLineEdit*>(control(kKnownValueInput)), &QLineEdit::textChanged, h,
            &WindowEvents::followKnownValue);
    connect(dropObject(kListDrop), &DropObject::filesDropped, h, &WindowEvents::takeLists, Qt::QueuedConnection);
    connect(button(kListVerifyButton), &QPushButton::clicked, h, &WindowEvents::verifyLists);
    connect(button(kListResetButton), &QPushButton::clicked, h, &WindowEvents::resetLists);
}

void MainWindow::centreOnPrimaryScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres the outer size, frame included, on the screen's full geometry. For a 1920×1080
        // screen at 0,0 this gives x = (1920−570)/2 = 675 and y = (1080−304)/2 = 388. Without a
        // primary screen the window stays where it is.
        move(area.x() + (area.width() - kOuterWidth) / 2, area.y() + (area.height() - kOuterHeight) / 2);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Emitted before the base handler, so listeners can react while the window is still open.
    emit closing();
    QWidget::closeEvent(event);
}

} // namespace jiaoyan::ui
