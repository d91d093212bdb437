#pragma once
// One operation talks to the sensor at a time. All of them share one transmit frame,
// one receive frame and one payload buffer, and every wait processes events, so a
// button pressed meanwhile could otherwise start a second transaction inside the
// first. An operation holds the token from before its first order until it ends,
// whatever the path out; a second one asked for meanwhile is refused, never nested,
// and the command buttons are dimmed exactly while the token is held.

enum class DimMode {
    Transfer,  // everything that talks to the sensor
    Go,        // as Transfer, but SEND, GET and the memory toggles stay usable (they queue)
};

class CommandButtons {
  public:
    virtual void SetButtonsDimmed(DimMode mode, bool dimmed) = 0;

  protected:
    ~CommandButtons() = default;
};

class OperationToken {
  public:
    explicit OperationToken(CommandButtons& buttons) : buttons_(buttons) {}
    OperationToken(const OperationToken&) = delete;
    OperationToken& operator=(const OperationToken&) = delete;

    bool Busy() const { return busy_; }
    DimMode Mode() const { return mode_; }
    // The running operation waits for what only BREAK ends (a scan waiting for its
    // trigger): BREAK is usable while everything else stays dimmed.
    void SetBreakable(bool breakable);
    bool Breakable() const { return busy_ && breakable_; }

  private:
    friend class RunningOperation;
    bool Take(DimMode mode);
    void Give();

    CommandButtons& buttons_;
    bool busy_ = false;
    bool breakable_ = false;
    DimMode mode_ = DimMode::Transfer;
};

// Holds the token for its lifetime when it was free; test it before the first order:
//     const RunningOperation operation(token, DimMode::Transfer);
//     if (!operation) return;
class RunningOperation {
  public:
    RunningOperation(OperationToken& token, DimMode mode) : token_(token), held_(token.Take(mode)) {}
    ~RunningOperation() {
        if (held_) token_.Give();
    }
    RunningOperation(const RunningOperation&) = delete;
    RunningOperation& operator=(const RunningOperation&) = delete;

    explicit operator bool() const { return held_; }

  private:
    OperationToken& token_;
    bool held_;
};
