/*
 * Runs the main window: the constructor builds the list, the timer and the popup menu, after which
 * button, menu and timer signals reach their handlers through guarded(). Rows live in m_table; the
 * model shows them, and the list's event filter uses the selected index there to update the step
 * label, start an edit or toggle a mark. TestsIni, which gives row colours and descriptions, is
 * made only in FormCreate(), so the lookups have to cope without it. Closing stops the timer
 * before the port is closed.
 */
#include "ZarevoZode.h"

#include "AboutForm.h"
#include "AccessNotice.h"
#include "CatalogueWatch.h"
#include "ChannelLock.h"
#include "ColourErrorGate.h"
#include "DesignFonts.h"
#include "ErrorBox.h"
#include "EventLogLine.h"
#include "FilePathText.h"
#include "ListSelectionSync.h"
#include "LogTimeText.h"
#include "ScanDeckResources.h"
#include "ScreenPlacement.h"
#include "ScriptListLook.h"
#include "ScriptTableModel.h"
#include "TaskFile.h"
#include "Translations.h"
#include "WordText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace scandeck {

// The window built last. The destructor clears it only while it still points to the window being
// destroyed, so with A built before B, destroying A leaves it at B.
TZarevoZodeWork* ZarevoZodeWork = nullptr;

namespace {

// With no selection the label keeps the step it showed last.
void showStepOf(const ScriptTable& table, QLabel& label) {
    const int selected = table.selectedIndex();
    if (selected >= 0) {
        label.setText(QString::fromStdString(indexToCaption(selected)));
    }
}

// The name becomes the object name by which menus and actions are found later, so an action
// renamed here has to be renamed in connectHandlers() too.
struct MenuItem {
    const char* parent; // nullptr for the menu itself
    const char* name;
    const char* caption;
    bool submenu;
};

// Order counts twice: it is the order on screen, and a submenu has to stand before the entries
// that name it as parent, because buildPopupMenu() looks the parent up among the menus already
// made.
constexpr MenuItem kMenuItems[] = {
    {nullptr, "Edit1", "Edit", false},
    {nullptr, "NOP1", "NOP", false},
    {nullptr, "Delete1", "Delete", true},
    {"Delete1", "Marktodelete1", "Mark to delete", false},
    {"Delete1", "Unmark1", "Unmark", false},
    {"Delete1", "Deletefrommodule2", "Delete from module", false},
    {nullptr, "Insert1", "Insert", true},
    {"Insert1", "Before1", "Before", false},
    {"Insert1", "Past1", "Past", false},
    {nullptr, "Load1", "Load", true},
    {"Load1", "Fromfile1", "From file", false},
    {nullptr, "Save1", "Save", true},
    {"Save1", "Tofile1", "To file", false},
    {nullptr, "Clear1", "Clear All", false},
    {nullptr, "Exit1", "Exit", false},
};

} // namespace

// The steps depend on one another: Timer1 and PopupMenu1 must exist before connectHandlers()
// connects them, and initialiseFields() must set IniFileName before FormCreate() opens the
// catalogue. Connecting after setupUi() also keeps the controls' initial values from running the
// handlers.
TZarevoZodeWork::TZarevoZodeWork(WindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(std::move(services)) {
    ZarevoZodeWork = this;
    prepareApplication();
    ui.setupUi(this);
    setFixedSize(592, 391);
    if (!m_services.placed) {
        move(135, 116);
    }
    keepInsideScreen(*this);
    setAcceptDrops(true); // a module file dropped on the window is loaded
    applyDesignFonts(*this);
    setUpScriptList();
    applyPalettes();
    setUpTimer1();
    buildPopupMenu();
    setUpPortAccess();
    buildLogPageMenu();
    initialiseFields();
    connectHandlers();
    m_fixedCaption = windowTitle();
    guarded(&TZarevoZodeWork::FormCreate);
    watchCatalogue();
    setUpChannelCaption();
    // Shown whether or not logging is enabled: it tells where the files of this run go.
    if (!m_services.note.isEmpty()) {
        writeLogLine(m_services.note);
    }
}

TZarevoZodeWork::~TZarevoZodeWork() {
    if (ZarevoZodeWork == this) {
        ZarevoZodeWork = nullptr;
    }
}

// The resources come first because the translator is loaded from a resource path, :/translations.
void TZarevoZodeWork::prepareApplication() {
    initScanDeckResources();
    installScanDeckTranslations();
    // The design's default font serves the whole application, as on the system it was drawn
    // for. It is set before the controls exist (the form makes its pages without a parent), so
    // no other font is ever loaded for them.
    useDesignFonts();
    setFont(QApplication::font());
}

void TZarevoZodeWork::applyPalettes() {
    QPalette versionPalette = ui.VersionSelf->palette();
    versionPalette.setColor(QPalette::Text, Qt::red);
    ui.VersionSelf->setPalette(versionPalette);

    // The selected row stays marked while the focus is elsewhere.
    QTableView& list = *ui.ListView1;
    QPalette listPalette = list.palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        listPalette.setColor(QPalette::Inactive, role, listPalette.color(QPalette::Active, role));
    }
    list.setPalette(listPalette);
}

// The returned function looks at TestsIni on each call, because the model receives it before
// FormCreate() has made the catalogue; until then, and after a failed lookup, a row gets no
// colour. Copies of the function share one error gate through the shared pointer.
ScriptTableModel::RowColour TZarevoZodeWork::rowColourLookup() {
    auto colourErrors = std::make_shared<ColourErrorGate>(this, [this](const QString& message) {
        showErrorBox(*m_services.messages, this, message);
    });
    return [this, colourErrors](const std::string& idText) -> std::optional<std::uint32_t> {
        if (!TestsIni) {
            return std::nullopt;
        }
        const auto colour = TestsIni->LookUpColor(idText);
        if (!colour) {
            colourErrors->report(idText, colour.error());
            return std::nullopt;
        }
        return *colour;
    };
}

void TZarevoZodeWork::setUpScriptList() {
    m_model = std::make_unique<ScriptTableModel>(m_table, rowColourLookup());
    QTableView& list = *ui.ListView1;
    auto* listStyle = new CompactListStyle;
    // setStyle() does not take ownership, so the list is made the parent and deletes the style
    // with itself.
    listStyle->setParent(&list);
    list.setStyle(listStyle);
    // Measured before the header first asks, so that it never measures them in bold itself.
    const QHeaderView& header = *list.horizontalHeader();
    m_model->measureCaptions([&header](int section, const QString& caption) {
        return headerCaptionSize(header, section, caption);
    });
    list.setModel(m_model.get());
    list.setItemDelegate(new ScriptCellDelegate(&list));
    list.setItemDelegateForColumn(0, new CaptionDelegate(&list));
    new ListSelectionSync(list, *m_model, m_table);
    for (int column = 0; column < ScriptTableModel::kColumnCount; ++column) {
        list.horizontalHeader()->resizeSection(column, ScriptTableModel::columnWidth(column));
    }
    list.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The minimum goes down first, so that the style's own minimum cannot keep rows taller than
    // wanted: a font height of 13 gives rows of 17 pixels.
    list.verticalHeader()->setMinimumSectionSize(1);
    list.verticalHeader()->setDefaultSectionSize(list.fontMetrics().height() + 4);
    for (QObject* watched :
         std::initializer_list<QObject*>{&list, list.viewport(), list.horizontalHeader(),
                                         list.horizontalHeader()->viewport()}) {
        watched->installEventFilter(this);
    }
}

void TZarevoZodeWork::setUpTimer1() {
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
}

void TZarevoZodeWork::initialiseFields() {
    ParamID.clear();
    ParamP1.clear();
    ParamP2.clear();
    ParamP3.clear();
    ParamP4.clear();
    ParamP5.clear();
    ParamP6.clear();
    ParamP7.clear();
    PrevState = 0;
    PrevStep = 0xFF;
    IniFileName = QStringLiteral("DEDIrazud.ini");
    BasePort = taskfile::kSecondaryBase;
}

void TZarevoZodeWork::buildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const MenuItem& item : kMenuItems) {
        // findChild() searches by object name through all levels; the name set at the end of each
        // turn is what lets a later entry find its submenu.
        QMenu* menu = item.parent ? PopupMenu1->findChild<QMenu*>(QString::fromLatin1(item.parent))
                                  : PopupMenu1;
        const QString caption = QString::fromLatin1(item.caption);
        QObject* created = item.submenu ? static_cast<QObject*>(menu->addMenu(caption))
                                        : static_cast<QObject*>(menu->addAction(caption));
        created->setObjectName(QString::fromLatin1(item.name));
    }
}

void TZarevoZodeWork::connectHandlers() {
    // Sends each signal below through guarded(). The wrapper takes no arguments, so the checked
    // state or text that a signal carries is dropped and a handler has to read the control itself.
    const auto run = [this](void (TZarevoZodeWork::*handler)()) {
        return [this, handler] { guarded(handler); };
    };
    connect(ui.ExitBut, &QPushButton::clicked, this, run(&TZarevoZodeWork::ExitButClick));
    connect(ui.AboutBut, &QPushButton::clicked, this, run(&TZarevoZodeWork::AboutButClick));
    connect(ui.MonOnOff, &QCheckBox::toggled, this, run(&TZarevoZodeWork::MonOnOffClick));
    connect(ui.CurTest, &QCheckBox::toggled, this, run(&TZarevoZodeWork::CurTestClick));
    connect(ui.Edit2, &QLineEdit::textChanged, this, run(&TZarevoZodeWork::Edit2Change));
    connect(Timer1, &QTimer::timeout, this, run(&TZarevoZodeWork::Timer1Timer));

    const std::pair<const char*, void (TZarevoZodeWork::*)()> actions[] = {
        {"Edit1", &TZarevoZodeWork::Edit1Click},
        {"NOP1", &TZarevoZodeWork::NOP1Click},
        {"Marktodelete1", &TZarevoZodeWork::Marktodelete1Click},
        {"Unmark1", &TZarevoZodeWork::Unmark1Click},
        {"Deletefrommodule2", &TZarevoZodeWork::Deletefrommodule2Click},
        {"Before1", &TZarevoZodeWork::Before1Click},
        {"Past1", &TZarevoZodeWork::Past1Click},
        {"Fromfile1", &TZarevoZodeWork::Fromfile1Click},
        {"Tofile1", &TZarevoZodeWork::Tofile1Click},
        {"Clear1", &TZarevoZodeWork::Clear1Click},
        {"Exit1", &TZarevoZodeWork::ExitButClick},
    };
    // Each name must match an entry of kMenuItems that is no submenu; for any other, findChild()
    // finds no action and nothing gets connected.
    for (const auto& [name, handler] : actions) {
        connect(PopupMenu1->findChild<QAction*>(QString::fromLatin1(name)), &QAction::triggered,
                this, run(handler));
    }
}

void TZarevoZodeWork::guarded(void (TZarevoZodeWork::*handler)()) {
    runGuarded(*m_services.messages, this, [this, handler] { (this->*handler)(); });
}

void TZarevoZodeWork::FormCreate() {
    TestsIni = std::make_unique<TestCatalogue>(filePathText(catalogueFile()));
    openChannel(true);
}

// Decides anew on every call whether the user's copy exists. No separator is added to the
// program's folder, which has to end in one: "/opt/deck/" gives "/opt/deck/DEDIrazud.ini".
QString TZarevoZodeWork::catalogueFile() const {
    // The copy beside the program is root's once installed; a user edits their own.
    if (!m_services.userCatalogue.isEmpty() && QFileInfo::exists(m_services.userCatalogue)) {
        return m_services.userCatalogue;
    }
    return m_services.executableDir + IniFileName;
}

void TZarevoZodeWork::watchCatalogue() {
    // Each row asks the catalogue for its colour when it is drawn; a changed file has every row
    // drawn again, so that no rows show old colours beside new ones.
    new CatalogueWatch(
        catalogueFile(), [this] { m_model->backgroundsChanged(); }, this);
}

void TZarevoZodeWork::FormClose() {
    // The event loop ends only after the close: a poll due in between would read the closed
    // port's zeros and record them as the drive's.
    Timer1->stop();
    m_services.port->CloseDriver();
    // At once, so that a window started for this channel takes it before this one is gone.
    m_channelLock.reset();
}

// The Exit button and menu entry arrive here by way of close(), so FormClose() runs for them as it
// does for the title bar. The close is accepted without asking how FormClose() went.
void TZarevoZodeWork::closeEvent(QCloseEvent* event) {
    guarded(&TZarevoZodeWork::FormClose);
    event->accept();
}

void TZarevoZodeWork::ExitButClick() {
    close();
}

void TZarevoZodeWork::AboutButClick() {
    TAbout about;
    about.exec();
}

void TZarevoZodeWork::ListView1Click() {
    showStepOf(m_table, *ui.LabStep);
}

void TZarevoZodeWork::ListView1KeyDown() {
    showStepOf(m_table, *ui.LabStep);
}

void TZarevoZodeWork::ListView1KeyPress() {
    showStepOf(m_table, *ui.LabStep);
}

// The function captures this window and must not outlive it. Without a catalogue a description is
// an empty text, not an error.
DescribeFn TZarevoZodeWork::describer() const {
    return [this](std::string_view idText) {
        return TestsIni ? TestsIni->LookUpDescription(idText) : std::string();
    };
}

void TZarevoZodeWork::AddToLog(const QString& message) {
    if (ui.LoggingEn->isChecked()) {
        writeLogLine(message);
    }
}

// Writes whether or not logging is enabled; AddToLog() is the one that asks. The "Watching" line
// carries the same time as the first message, and the flag makes it appear once. The view jumps to
// its end even when the user had scrolled back.
void TZarevoZodeWork::writeLogLine(const QString& message) {
    const std::string time = logTimeText(m_services.clock->now()).toStdString();
    if (m_namesChannel && !m_logNamedChannel) {
        // With several windows each log names what its window watches before its first line.
        m_logNamedChannel = true;
        ui.ListLog->appendPlainText(QString::fromStdString(
            formatLogLine(time, (QStringLiteral("Watching ") + watchedName()).toStdString())));
    }
    const std::string line = formatLogLine(time, message.toStdString());
    ui.ListLog->appendPlainText(QString::fromStdString(line));
    QScrollBar& bar = *ui.ListLog->verticalScrollBar();
    bar.setValue(bar.maximum());
}

// Returning true ends the event here, as for the context menu and a plain Space; what is merely
// observed goes on to the list. The filter runs before the list handles an event, so on a press it
// still sees the old selection.
bool TZarevoZodeWork::eventFilter(QObject* watched, QEvent* event) {
    QTableView& list = *ui.ListView1;
    QHeaderView& header = *list.horizontalHeader();
    const bool inList = watched == &list || watched == list.viewport() || watched == &header ||
                        watched == header.viewport();
    if (inList && event->type() == QEvent::ContextMenu) {
        // Anywhere in the list, rows or not, the header included.
        PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (watched == list.viewport()) {
        listViewportEvent(*event);
    } else if (watched == &list && listKeyEvent(*event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The label follows the release of the left button, since by then the list has acted on the press
// and moved the selection. A left double click beside the rows clears the selection and still
// calls Edit1Click(), which then finds index -1.
void TZarevoZodeWork::listViewportEvent(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        if (!ui.ListView1->indexAt(mouse.position().toPoint()).isValid()) {
            // As in the classic list control, a press beside the rows leaves none selected.
            m_table.setSelectedIndex(-1);
        }
        if (event.type() == QEvent::MouseButtonDblClick && mouse.button() == Qt::LeftButton) {
            guarded(&TZarevoZodeWork::Edit1Click);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton) {
            guarded(&TZarevoZodeWork::ListView1Click);
        }
        break;
    default:
        break;
    }
}

// Tells whether the event is used up. A press updates the label before the list has moved the
// selection, and the release puts it right: Down on row index 3 shows the step of 3 at the press
// and of 4 at the release. Auto-repeat releases are skipped, so a held key gets its last update
// when let go.
bool TZarevoZodeWork::listKeyEvent(const QEvent& event) {
    if (event.type() == QEvent::KeyRelease) {
        if (!static_cast<const QKeyEvent&>(event).isAutoRepeat()) {
            guarded(&TZarevoZodeWork::ListView1KeyDown);
        }
        return false;
    }
    if (event.type() != QEvent::KeyPress) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    guarded(&TZarevoZodeWork::ListView1KeyDown);
    if (!key.text().isEmpty()) {
        guarded(&TZarevoZodeWork::ListView1KeyPress);
    }
    // Space toggles the mark of the selected row whichever cell has the keyboard.
    if (key.key() != Qt::Key_Space || key.modifiers() != Qt::NoModifier) {
        return false;
    }
    const int selected = m_table.selectedIndex();
    if (selected >= 0) {
        m_table.setMarked(selected, !m_table.row(selected).marked);
    }
    // Used up even with no row selected; otherwise the table view could toggle the check box of
    // its current cell as well and undo the mark just set.
    return true;
}

} // namespace scandeck
