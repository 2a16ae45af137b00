// Applying the mark from the screen, and capturing the view.
#include "mark1.h"

void TForm1::Capture1Click() {}
void TForm1::CC1Click() {}
