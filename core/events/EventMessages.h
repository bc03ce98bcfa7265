/*
 * Defines message classes that carry the details of an event from the code that raises it to its
 * listeners. The first group derives from GameEventMessage and selects a GameEventChannel; the
 * second derives from UiEventMessage and selects a UiEventType. The constructor makes that choice,
 * through the base constructor or by assigning MessageType, so the raiser supplies only the data.
 * The fields are public and carry no logic.
 */
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>

#include "core/events/GameEvents.h"
#include "engine/Math.h"

namespace game {

// Forward declarations are enough because the messages hold only pointers to these classes. A
// listener that uses the object has to include its full definition.
class ItemSlot;
class FurnitureItemPlacedController;
class WallFurnitureItemPlacedController;
class CeilingItemPlacedController;
class SurfacePlacingItemPlacedController;

// Parameters handed to a view when it is opened: text keys, values of any type.
using ViewParameters = std::map<std::string, std::any, std::less<>>;

// The placement kinds have separate scoped enums, so the update type of one kind cannot be passed
// to the message of another by mistake.
enum class FurnitureUpdateType : std::int32_t { Placed = 0, Removed = 1, Moved = 2 };
enum class WallFurnitureUpdateType : std::int32_t { Placed = 0, Removed = 1, Moved = 2 };
enum class CeilingItemUpdateType : std::int32_t { Placed = 0, Removed = 1, Moved = 2 };
// The first three values match the other placement enums; Updated exists only for this kind.
enum class SurfacePlacingUpdateType : std::int32_t {
    Placed = 0,
    Removed = 1,
    Moved = 2,
    Updated = 3
};

// Typed game messages. Each sets its own channel; object fields are pointers valid while the
// dispatch runs (a listener that keeps one makes its own engine::Handle).

class ItemHolderSelectedMessage : public GameEventMessage {
public:
    // The slot may be null, which is also the default, so a listener has to test it before use.
    explicit ItemHolderSelectedMessage(ItemSlot* slot = nullptr) : Slot(slot) {
        // MessageType belongs to the base class and so cannot be set in this constructor's
        // initializer list; it is assigned once the base is built.
        MessageType = GameEventChannel::ItemHolderSelected;
    }
    ItemSlot* Slot = nullptr;
};

// Unlike the other game messages here, this one passes a text name to the base class along with
// its channel. Either slot may be null.
class MoveItemHolderSlotMessage : public GameEventMessage {
public:
    MoveItemHolderSlotMessage(ItemSlot* fromSlot = nullptr, ItemSlot* toSlot = nullptr)
        : GameEventMessage(GameEventChannel::InventoryEvents, "MoveItemHolderSlot"),
          FromSlot(fromSlot),
          ToSlot(toSlot) {}
    ItemSlot* FromSlot = nullptr;
    ItemSlot* ToSlot = nullptr;
};

class FurnitureUpdateMessage : public GameEventMessage {
public:
    // With a controller alone the message reports Placed; a removal or a move has to be stated.
    FurnitureUpdateMessage(FurnitureItemPlacedController* controller = nullptr,
                           FurnitureUpdateType updateType = FurnitureUpdateType::Placed)
        : FurnitureController(controller), UpdateType(updateType) {
        MessageType = GameEventChannel::FurnitureUpdateEvents;
    }
    FurnitureItemPlacedController* FurnitureController = nullptr;
    FurnitureUpdateType UpdateType = FurnitureUpdateType::Placed;
};

class WallFurnitureUpdateMessage : public GameEventMessage {
public:
    WallFurnitureUpdateMessage(WallFurnitureItemPlacedController* controller = nullptr,
                               WallFurnitureUpdateType updateType = WallFurnitureUpdateType::Placed)
        : WallFurnitureController(controller), UpdateType(updateType) {
        MessageType = GameEventChannel::WallFurnitureUpdateEvents;
    }
    WallFurnitureItemPlacedController* WallFurnitureController = nullptr;
    WallFurnitureUpdateType UpdateType = WallFurnitureUpdateType::Placed;
};

class CeilingItemUpdateMessage : public GameEventMessage {
public:
    // The type is written with game:: because this class has a field of the same name, which hides
    // the class name inside it. The qualification has to stay as long as the field keeps its name.
    CeilingItemUpdateMessage(game::CeilingItemPlacedController* controller = nullptr,
                             CeilingItemUpdateType updateType = CeilingItemUpdateType::Placed)
        : CeilingItemPlacedController(controller), UpdateType(updateType) {
        MessageType = GameEventChannel::CeilingItemUpdateEvents;
    }
    game::CeilingItemPlacedController* CeilingItemPlacedController = nullptr;
    CeilingItemUpdateType UpdateType = CeilingItemUpdateType::Placed;
};

class SurfacePlacingUpdateMessage : public GameEventMessage {
public:
    // Needs game:: for the same reason as the ceiling message: the field shares its name with its
    // type.
    SurfacePlacingUpdateMessage(
        game::SurfacePlacingItemPlacedController* controller = nullptr,
        SurfacePlacingUpdateType updateType = SurfacePlacingUpdateType::Placed)
        : SurfacePlacingItemPlacedController(controller), UpdateType(updateType) {
        MessageType = GameEventChannel::SurfacePlacingUpdateEvents;
    }
    game::SurfacePlacingItemPlacedController* SurfacePlacingItemPlacedController = nullptr;
    SurfacePlacingUpdateType UpdateType = SurfacePlacingUpdateType::Placed;
};

// Typed UI messages. Where a message takes a name, it is the first constructor argument.

class UiButtonPressedMessage : public UiEventMessage {
public:
    // The raiser has to state whether the button is pressed, while a long tap is assumed false
    // unless given.
    UiButtonPressedMessage(std::string name, bool pressed, bool longTap = false)
        : UiEventMessage(UiEventType::UiButtonPressed, std::move(name)),
          Pressed(pressed),
          LongTap(longTap) {}
    bool Pressed = false;
    bool LongTap = false;
};

class ShowUiViewMessage : public UiEventMessage {
public:
    // The view's name goes into PanelName and is not passed to the base message, so a listener has
    // to read it from there.
    explicit ShowUiViewMessage(std::string panelName, ViewParameters showParams = {})
        : PanelName(std::move(panelName)), ShowParams(std::move(showParams)) {
        MessageType = UiEventType::ShowUiView;
    }
    std::string PanelName;
    // Values come out through std::any_cast with exactly the type that was stored. A string
    // literal put in directly is held as const char*, so asking for std::string would fail; the
    // raiser and the view must agree on the type.
    ViewParameters ShowParams;
};

class ShowNotificationMessage : public UiEventMessage {
public:
    ShowNotificationMessage(std::string name, std::string messageText, float showTime)
        : UiEventMessage(UiEventType::ShowNotification, std::move(name)),
          MessageText(std::move(messageText)),
          ShowTime(showTime) {}
    std::string MessageText;
    float ShowTime = 0.0f;  // Seconds.
};

// Has no display time, in contrast to ShowNotificationMessage.
class ShowCenterHintMessage : public UiEventMessage {
public:
    ShowCenterHintMessage(std::string name, std::string messageText)
        : UiEventMessage(UiEventType::ShowCenterHint, std::move(name)),
          MessageText(std::move(messageText)) {}
    std::string MessageText;
};

// Names the part of a button that a colour change applies to.
enum class ButtonContentType : std::int32_t { BackgroundSprite = 0, IconSprite = 1, Label = 2 };

class ButtonColorStateChangeMessage : public UiEventMessage {
public:
    ButtonColorStateChangeMessage(std::string name, std::string colorDescription,
                                  game::ButtonContentType contentType)
        : UiEventMessage(UiEventType::ButtonColorStateChange, std::move(name)),
          ColorDescription(std::move(colorDescription)),
          ButtonContentType(contentType) {}
    // The colour travels as text; nothing here checks or parses it.
    std::string ColorDescription;
    game::ButtonContentType ButtonContentType = game::ButtonContentType::BackgroundSprite;
};

// Has the same fields as ShowCenterHintMessage, so the event type is what tells the two apart.
class ShowLogTextMessage : public UiEventMessage {
public:
    ShowLogTextMessage(std::string name, std::string messageText)
        : UiEventMessage(UiEventType::ShowLogText, std::move(name)),
          MessageText(std::move(messageText)) {}
    std::string MessageText;
};

class UiModeChangeMessage : public UiEventMessage {
public:
    // The payload is taken by value and moved in, so a raiser that passes a temporary avoids an
    // extra copy.
    UiModeChangeMessage(std::string name, EventPayload modeDescription)
        : UiEventMessage(UiEventType::UiModeChange, std::move(name)),
          ModeDescription(std::move(modeDescription)) {}
    EventPayload ModeDescription;  // The raiser's mode object.
};

class ScreenJoystickMoveMessage : public UiEventMessage {
public:
    ScreenJoystickMoveMessage(std::string name, engine::Vector2 joystickPos)
        : UiEventMessage(UiEventType::ScreenJoystickMove, std::move(name)),
          JoystickPos(joystickPos) {}
    engine::Vector2 JoystickPos;  // Viewport position of the on-screen stick.
};

}  // namespace game
