#pragma once
// The program's two windows and the services they share, created in start-up
// order: the main window first, then the hidden mark window.

#include "MessageBoxes.h"
#include "mark/DefaultMark.h"

#include <memory>

class TForm1;
class TDOG_Form;

inline constexpr const char* kApplicationTitle = "Tarvik quillopix+";

class TProgram {
public:
    // The mark window looks for its default mark in the given folders.
    explicit TProgram(std::unique_ptr<IMessageService> messages = std::make_unique<TMessageBoxes>(),
                      TMarkFolders markFolders = DefaultMarkFolders());
    ~TProgram();
    [[nodiscard]] TForm1& Form1() { return *form1_; }
    [[nodiscard]] TDOG_Form& DOG_Form() { return *dogForm_; }
    [[nodiscard]] IMessageService& Messages() { return *messages_; }

private:
    std::unique_ptr<IMessageService> messages_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TDOG_Form> dogForm_;
};
