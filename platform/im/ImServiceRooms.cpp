// Chat rooms: joining, leaving and being removed, with the members inside
// told of each change.

#include "platform/im/ImService.h"

#include "platform/im/ImClient.h"
#include "platform/im/ImServicePrivate.h"
#include "platform/im/NameLists.h"

namespace platform {

// ---------------------------------------------------------------------------
// Chat rooms

ImErrorOpt ImService::joinRoom(const std::string& name, const std::string& roomId, ImChatRoom& out)
{
    // An empty id is refused before any change opens.
    if (roomId.empty()) {
        return error(ImErrorInvalidArgument, "no chat room id");
    }
    Change change(*this);
    out.chatroomId = roomId;
    // A member joining again gets the room's current subject and occupants in `out`, along with
    // AlreadyInChatRoom.
    if (auto known = state_.rooms.find(roomId);
        known != state_.rooms.end() && containsName(known->second.members, name)) {
        out.chatroomSubject = known->second.subject;
        out.occupants = known->second.members;
        return error(ImErrorAlreadyInChatRoom, "already in the chat room");
    }
    // A room not known yet is made by the join, with only its id set.
    if (!state_.rooms.count(roomId)) {
        state_.rooms.edit(roomId).id = roomId;
    }
    // Appended, so the occupants keep join order.
    state_.rooms.in(roomId, &Room::members).push_back(name);
    const Room& room = state_.rooms.at(roomId);
    out.chatroomSubject = room.subject;
    out.occupants = room.members;
    for (auto& member : room.members) {
        if (member != name) {
            // Every member other than the joiner gets its own copy of the room as it is after the
            // join.
            auto snapshot = std::make_shared<ImChatRoom>(out);
            sendEvent(member, [member, snapshot, name](ImClient& c) {
                c.receiveAccountEvent(member,
                                      [snapshot, name](ImChatDelegate& d) { d.onImChatRoomMemberJoined(snapshot, name); });
            });
        }
    }
    return change.done();
}

ImErrorOpt ImService::leaveRoom(const std::string& name, const std::string& roomId, ImChatRoom& out)
{
    Change change(*this);
    auto it = state_.rooms.find(roomId);
    out.chatroomId = roomId;
    // Leaving a room one is not in, or one that does not exist, answers NotFound.
    if (it == state_.rooms.end() || !containsName(it->second.members, name)) {
        return error(ImErrorNotFound, "not in the chat room");
    }
    takeOutOfRoomLocked(roomId, name);
    const Room& room = state_.rooms.at(roomId);
    out.chatroomSubject = room.subject;
    out.occupants = room.members;
    // The leaver is out of the list by now, so only those who stay are told. A room left empty is
    // kept.
    for (auto& member : room.members) {
        auto snapshot = std::make_shared<ImChatRoom>(out);
        sendEvent(member, [member, snapshot, name](ImClient& c) {
            c.receiveAccountEvent(member, [snapshot, name](ImChatDelegate& d) { d.onImChatRoomMemberLeft(snapshot, name); });
        });
    }
    return change.done();
}

// ---------------------------------------------------------------------------
// Injection: chat rooms

ImErrorOpt ImService::createChatRoom(const std::string& roomId, const std::string& subject)
{
    Change change(*this);
    // Makes the room when absent, then sets the subject; members already in it stay.
    if (!state_.rooms.count(roomId)) {
        state_.rooms.edit(roomId).id = roomId;
    }
    state_.rooms.in(roomId, &Room::subject).edit() = subject;
    return change.done();
}

void ImService::joinChatRoomAs(const std::string& roomId, const std::string& name)
{
    ImChatRoom room(roomId);
    // The join's result and the filled room are discarded.
    joinRoom(name, roomId, room);
}

void ImService::leaveChatRoomAs(const std::string& roomId, const std::string& name)
{
    ImChatRoom room(roomId);
    leaveRoom(name, roomId, room);
}

ImErrorOpt ImService::removeFromChatRoom(const std::string& roomId, const std::string& name)
{
    Change change(*this);
    auto it = state_.rooms.find(roomId);
    // Removing someone not in the room succeeds and changes nothing.
    if (it == state_.rooms.end() || !containsName(it->second.members, name)) {
        return std::nullopt;
    }
    takeOutOfRoomLocked(roomId, name);
    const Room& room = state_.rooms.at(roomId);
    auto snapshot = std::make_shared<ImChatRoom>(roomId, room.subject);
    snapshot->occupants = room.members;
    // Only the removed member is told; those who stay get no event.
    sendEvent(name, [name, snapshot](ImClient& c) {
        c.receiveAccountEvent(name, [snapshot](ImChatDelegate& d) {
            d.onImRemovedFromChatRoom(snapshot, ImChatRoomLeaveBeRemoved);
        });
    });
    return change.done();
}

void ImService::takeOutOfRoomLocked(const std::string& roomId, const std::string& name)
{
    // Takes out every entry equal to `name`, duplicates included.
    state_.rooms.in(roomId, &Room::members).eraseIf([&](const std::string& member) { return member == name; });
}

}  // namespace platform
