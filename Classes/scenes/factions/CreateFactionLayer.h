// The one-field faction form in its three modes: found a faction (type its name, command 21),
// search a faction (type its number, command 25) and edit the faction notice (command 180).
#pragma once
#include "shell/layers/BaseLayer.h"
#include "stage/ui/EditBox.h"

class RecvPackage;

enum CreateORShoushuo {
    kCreateFaction = 0,
    kSearchFaction = 1,
    kEditNotice = 2,
};

class CreateFactionLayer : public BaseLayer, public stage::EditBoxDelegate {
public:
    static constexpr int kBoxTag = 30;
    static constexpr short kFoundCommand = 21;
    static constexpr short kSearchCommand = 25;
    static constexpr short kNoticeCommand = 180;

    static CreateFactionLayer* create();
    bool init() override;
    ~CreateFactionLayer() override;
    // Before the screen is shown: which of the three forms it is.
    void setCSType(CreateORShoushuo mode) { m_mode = mode; }
    // The first time on the stage: the form of the mode.
    void onEnter() override;

    // Back: the faction entry.
    virtual void menubreakCallback(stage::Ref* sender);
    // Found: the name typed, command 21.
    virtual void menuCallback(stage::Ref* sender);
    // Search: the number typed, command 25.
    virtual void menuShoushuoCallback(stage::Ref* sender);
    // Notice: the text typed, command 180.
    virtual void menuGongGaoCallback(stage::Ref* sender);
    // Editing begins on the hint: the box is cleared.
    void editingDidBegin(stage::EditBox* box) override;
    virtual void loadGameResource();

    // Command 21 with the name typed.
    void sendCreateFactionReq();
    // Answers 1021, 1025 and 1180.
    void httpResponseCallback(int code, RecvPackage* package);

    // The number a search sends for the text typed: its leading decimal digits (0 without any).
    static int searchNumber(const std::string& text);

    CreateORShoushuo mode() const { return m_mode; }
    stage::EditBox* box() const { return m_box; }

private:
    // The text typed, or "" after clearing the box and showing the hint when it is empty or the hint.
    std::string typedOrHint(int hintText);
    void send(short command, const std::string* text, const int* number);

    CreateORShoushuo m_mode = kCreateFaction;
    stage::EditBox* m_box = nullptr;
    int m_searched = 0;
    bool m_built = false;
};
