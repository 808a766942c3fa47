/*
 * Carries out the commands of the list's menu on m_table, whose rows and selection the operations
 * change directly. Edit first stops monitoring, then passes the selected row's texts through the
 * Param fields to the editor and back into the table.
 */
#include "EditOperations.h"
#include "EditParamSelf.h"
#include "ZarevoZode.h"

#include <memory>

namespace scandeck {

static_assert(TEditParam::kFieldCount == kStepTextCount,
              "the parameter editor has one field per step text");

void TZarevoZodeWork::Edit1Click() {
    m_monitoringSwitchedBy = SwitchedBy::Edit;
    // toggled is sent within this call, so its handler runs while the switch still counts as made
    // by Edit. An unticked box sends nothing, hence the separate stop of the timer below.
    ui.MonOnOff->setChecked(false);
    m_monitoringSwitchedBy = SwitchedBy::User;
    setTimer1Enabled(false);
    const int row = m_table.selectedIndex();
    if (row < 0) {
        return;
    }
    const TEditParam::ExchangeTexts exchange = {&ParamID, &ParamP1, &ParamP2, &ParamP3,
                                                &ParamP4, &ParamP5, &ParamP6, &ParamP7};
    const StepTexts before = stepTextsOf(m_table, row);
    for (std::size_t i = 0; i < exchange.size(); ++i) {
        *exchange[i] = QString::fromStdString(before[i]);
    }
    {
        // Owned here, so the editor goes also when its run ends by an exception.
        const auto editor = std::make_unique<TEditParam>(exchange, messageBoxes(), this);
        editor->exec();
    }
    StepTexts after;
    for (std::size_t i = 0; i < exchange.size(); ++i) {
        after[i] = exchange[i]->toStdString();
    }
    // The result of exec is not looked at: whatever the fields hold when the editor ends goes into
    // the row.
    applyStepTexts(m_table, row, after, describer());
}

void TZarevoZodeWork::NOP1Click() {
    nopSelectedRow(m_table, describer());
}

void TZarevoZodeWork::Marktodelete1Click() {
    markSelectedRow(m_table);
}

void TZarevoZodeWork::Unmark1Click() {
    unmarkSelectedRow(m_table);
}

void TZarevoZodeWork::Deletefrommodule2Click() {
    deleteMarkedRows(m_table);
}

void TZarevoZodeWork::Before1Click() {
    insertNopBefore(m_table, describer());
}

void TZarevoZodeWork::Past1Click() {
    insertNopAfter(m_table, describer());
}

void TZarevoZodeWork::Clear1Click() {
    clearAll(m_table);
}

} // namespace scandeck
