#include "ZarevoZode.h"

void TZarevoZodeWork::Fromfile1Click() {}
void TZarevoZodeWork::Tofile1Click() {}
