// The picture commands: zoom, pan, fit, resize, rotate, undo, clipboard,
// clear, background colour, save.
#include "mark1.h"

void TForm1::Inflate1Click() {}
void TForm1::Deflate1Click() {}
void TForm1::TntFormMouseWheel(Qt::KeyboardModifiers, int) {}
void TForm1::BackImageMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TForm1::BackImageMouseMove(Qt::KeyboardModifiers, int, int) {}
void TForm1::BackImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TForm1::Proportional1Click() {}
void TForm1::BackImageDblClick() {}
void TForm1::Resize1Click() {}
void TForm1::Rotateright1Click() {}
void TForm1::RotateLeft1Click() {}
void TForm1::UNDO1Click() {}
void TForm1::Copy1Click() {}
void TForm1::Pasteimage1Click() {}
void TForm1::Replaceimage1Click() {}
void TForm1::Clear1Click() {}
void TForm1::Background1Click() {}
void TForm1::Save2Click() {}
void TForm1::Save1Click() {}
