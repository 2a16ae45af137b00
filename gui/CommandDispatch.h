#pragma once
// Every menu command, shortcut, mouse and drop handler runs through Run: an
// exception ends the command, its message is shown, and the program goes on
// with the state reached before the failure.

#include <functional>

class IMessageService;

class TCommandDispatch {
public:
    explicit TCommandDispatch(IMessageService& messages) : messages_(messages) {}
    void Run(const std::function<void()>& command) noexcept;
    // A callable that runs f through Run.
    template <class F>
    [[nodiscard]] auto Wrap(F f)
    {
        return [this, f](auto&&... args) { Run([&] { f(args...); }); };
    }

private:
    IMessageService& messages_;
};
