#include "ZarevoZode.h"

void TZarevoZodeWork::Edit1Click() {}
void TZarevoZodeWork::NOP1Click() {}
void TZarevoZodeWork::Marktodelete1Click() {}
void TZarevoZodeWork::Unmark1Click() {}
void TZarevoZodeWork::Deletefrommodule2Click() {}
void TZarevoZodeWork::Before1Click() {}
void TZarevoZodeWork::Past1Click() {}
void TZarevoZodeWork::Clear1Click() {}
