// Showing, hiding and focusing the mark window.
#include "mark1.h"

void TForm1::Dog1Click() {}
void TForm1::Switch1Click() {}
