#include "EditOperations.h"
#include "EditParamSelf.h"
#include "ZarevoZode.h"

#include <memory>

static_assert(TEditParam::kFieldCount == scandeck::kStepTextCount,
              "the parameter editor has one field per step text");

void TZarevoZodeWork::Edit1Click() {
    m_monitoringSwitchedBy = scandeck::SwitchedBy::Edit;
    ui.MonOnOff->setChecked(false);
    m_monitoringSwitchedBy = scandeck::SwitchedBy::User;
    setTimer1Enabled(false);
    const int row = m_table.selectedIndex();
    if (row < 0) {
        return;
    }
    const TEditParam::ExchangeTexts exchange = {&ParamID, &ParamP1, &ParamP2, &ParamP3,
                                                &ParamP4, &ParamP5, &ParamP6, &ParamP7};
    const scandeck::StepTexts before = scandeck::stepTextsOf(m_table, row);
    for (std::size_t i = 0; i < exchange.size(); ++i) {
        *exchange[i] = QString::fromStdString(before[i]);
    }
    {
        // Owned here, so the editor goes also when its run ends by an exception.
        const auto editor = std::make_unique<TEditParam>(exchange, messageBoxes(), this);
        editor->exec();
    }
    scandeck::StepTexts after;
    for (std::size_t i = 0; i < exchange.size(); ++i) {
        after[i] = exchange[i]->toStdString();
    }
    scandeck::applyStepTexts(m_table, row, after, describer());
}

void TZarevoZodeWork::NOP1Click() {
    scandeck::nopSelectedRow(m_table, describer());
}

void TZarevoZodeWork::Marktodelete1Click() {
    scandeck::markSelectedRow(m_table);
}

void TZarevoZodeWork::Unmark1Click() {
    scandeck::unmarkSelectedRow(m_table);
}

void TZarevoZodeWork::Deletefrommodule2Click() {
    scandeck::deleteMarkedRows(m_table);
}

void TZarevoZodeWork::Before1Click() {
    scandeck::insertNopBefore(m_table, describer());
}

void TZarevoZodeWork::Past1Click() {
    scandeck::insertNopAfter(m_table, describer());
}

void TZarevoZodeWork::Clear1Click() {
    scandeck::clearAll(m_table);
}
