#include "ZarevoZode.h"

#include <QTimer>

void TZarevoZodeWork::MonOnOffClick() {}
void TZarevoZodeWork::CurTestClick() {}
void TZarevoZodeWork::Edit2Change() {}
void TZarevoZodeWork::Timer1Timer() {}

void TZarevoZodeWork::setTimer1Enabled(bool enabled) {
    m_timer1Enabled = enabled;
    if (enabled) {
        Timer1->start();
    } else {
        Timer1->stop();
    }
}

bool TZarevoZodeWork::timer1Enabled() const { return m_timer1Enabled; }
