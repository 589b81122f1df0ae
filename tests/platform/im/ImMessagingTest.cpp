/*
 * Tests messaging between clients of one in-process service, using the ImTest fixture's parties,
 * whose Recorder lists what each client's listeners saw. Each test logs clients in with online(),
 * or with device() and login(), and sends through the client API. It then calls settle() so queued
 * work and callbacks finish before it checks delivery states, recorded events and the receivers'
 * stores. A parameterized suite checks that each body kind arrives with its content and reads back
 * the same from the receiver's store. The other tests cover held sends, video thumbnails, image
 * transcoding, attachment fetches, refused texts and paths, offline batches, refused store
 * commits, receipts, resends, restarts, local messages and listener order.
 */
#include <gmock/gmock.h>

#include "platform/core/DispatchQueue.h"
#include "tests/platform/im/ImTestSupport.h"
#include "tests/platform/im/StoreRefusals.h"

#include <filesystem>
#include <functional>

#include "platform/graphics/Image.h"
#include "platform/video/Movie.h"
#include "tests/support/TestMovies.h"

namespace im_test {
namespace {

using ::testing::ElementsAre;

// Adds nothing to ImTest; it only groups the messaging tests under one name.
class ImMessagingTest : public ImTest {};

TEST_F(ImMessagingTest, SentTextGoesThroughDeliveringToDeliveredAndArrivesUnread)
{
    auto alice = online("alice");
    auto bob = online("bob");

    // The text carries brackets and punctuation, and the receiver's copy is later compared with it
    // unchanged.
    auto sent = sendText(alice, "bob", "hello [):]");
    // At once: stored, read, delivering, in a conversation of its own.
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivering);
    EXPECT_EQ(sent->from, "alice");
    EXPECT_EQ(sent->conversationChatter, "bob");
    EXPECT_TRUE(sent->isRead);
    // An exact value is expected, so the stamp must come from the test's clock and not the wall
    // clock.
    EXPECT_EQ(sent->timestamp, 1700000000000);
    auto mine = alice->openImConversation("bob", ImConversationTypeChat);
    EXPECT_EQ(mine->imLatestMessage(), sent);
    // The sender's own message counts as read, so the conversation's unread count stays at zero.
    EXPECT_EQ(mine->imUnreadCount(), 0);
    // Nothing has settled yet, so bob's recorder is still empty: delivery only happens when the
    // queued work runs.
    EXPECT_TRUE(bob.events->events.empty());

    settle();
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivered);
    // The state had changed when the sent callback ran.
    EXPECT_THAT(alice.events->events, ElementsAre("sent:ok:state2"));
    ASSERT_EQ(bob.events->messages.size(), 1u);
    auto got = bob.events->messages[0];
    // The received event comes first, then the unread update, then the conversation-list update,
    // in exactly this order.
    EXPECT_THAT(bob.events->events, ElementsAre("received:" + sent->messageId, "unread", "conversations"));
    EXPECT_EQ(got->messageId, sent->messageId);
    EXPECT_EQ(bodyText(got), "hello [):]");
    EXPECT_EQ(got->from, "alice");
    // On the receiver the conversation is keyed by the sender, so the chatter is alice, the mirror
    // of bob on the sender's side.
    EXPECT_EQ(got->conversationChatter, "alice");
    EXPECT_FALSE(got->isRead);
    auto theirs = bob->allImConversations();
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0]->chatter(), "alice");
    EXPECT_EQ(theirs[0]->imUnreadCount(), 1);
    EXPECT_EQ(theirs[0]->imLatestMessage(), got);

    // Marking read returns true only when something changed; the second call finds nothing unread
    // and returns false.
    EXPECT_TRUE(theirs[0]->markImMessagesRead());
    EXPECT_TRUE(got->isRead);
    EXPECT_EQ(theirs[0]->imUnreadCount(), 0);
    EXPECT_FALSE(theirs[0]->markImMessagesRead());
}

// One parameter of the body-kind suite: a name used in messages and in the test's name, a factory
// that builds the body, and a check that compares the sender's body with the receiver's. The
// factory gets the ImTest so it can write files under the test's folder.
struct BodyCase {
    const char* name;
    std::function<ImMessageBodyPtr(ImTest&)> make;
    std::function<void(const ImMessageBodyPtr& sent, const ImMessageBodyPtr& got)> check;
};

// Takes both ImTest's setup and a BodyCase parameter, so each case runs with the fixture's service
// and parties.
class ImBodyKindTest : public ImTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(ImBodyKindTest, ArrivesWithItsContent)
{
    auto alice = online("alice");
    auto bob = online("bob");
    // The body is built on each run through the case's factory, so any file it writes belongs to
    // this test's folder.
    auto sent = alice->sendImMessage(makeImMessage("bob", {GetParam().make(*this)}));
    settle();
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivered);
    ASSERT_EQ(bob.events->messages.size(), 1u) << GetParam().name;
    auto got = bob.events->messages[0];
    // The types must match before the check casts the received body with as<T>, so a wrong kind
    // fails here and not in a bad cast.
    ASSERT_EQ(got->firstBody()->type(), sent->firstBody()->type());
    GetParam().check(sent->firstBody(), got->firstBody());
    // The receiver's store holds the same thing after a reload.
    auto page = bob->openImConversation("alice", ImConversationTypeChat)->loadEarlierImMessages(INT64_MAX, 20);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0], got);
}

// Downcasts a body to its concrete kind without any check; callers must first confirm the type, as
// the suite does by comparing type().
template <class T>
const T& as(const ImMessageBodyPtr& body)
{
    return static_cast<const T&>(*body);
}

// Four cases, location, voice, video and image; the last lambda names each instantiated test after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ImBodyKindTest,
    ::testing::Values(
        BodyCase{"location",
                 [](ImTest&) { return makeImLocationBody(31.23, 121.47, "上海市人民广场"); },
                 [](auto&, auto& got) {
                     // The address holds non-ASCII text, so the check shows that UTF-8 survives
                     // the trip unchanged.
                     EXPECT_DOUBLE_EQ(as<ImLocationBody>(got).latitude, 31.23);
                     EXPECT_DOUBLE_EQ(as<ImLocationBody>(got).longitude, 121.47);
                     EXPECT_EQ(as<ImLocationBody>(got).address, "上海市人民广场");
                 }},
        BodyCase{"voice",
                 [](ImTest& t) {
                     ImVoiceContent voice;
                     voice.displayName = "audio";
                     voice.localPath = t.path("v.amr");
                     // The file is written after its path is set and before the body is made, so
                     // the send finds a file to carry.
                     std::ofstream(voice.localPath) << "#!AMR\nvoice";
                     voice.duration = 7;
                     return makeImVoiceBody(voice);
                 },
                 [](auto& sent, auto& got) {
                     auto& v = as<ImVoiceBody>(got);
                     EXPECT_EQ(v.duration, 7);
                     EXPECT_EQ(v.displayName, "audio");
                     // The receiver gets a remote path but no local one: the voice file is not
                     // fetched on arrival, as the not-started status also shows.
                     EXPECT_FALSE(v.remotePath.empty());
                     EXPECT_TRUE(v.localPath.empty());
                     EXPECT_EQ(v.attachmentDownloadStatus, ImAttachmentNotStarted);
                     EXPECT_EQ(v.content()->duration, 7);
                     // After settling, the sender's own body also holds a remote path.
                     EXPECT_FALSE(as<ImVoiceBody>(sent).remotePath.empty());
                 }},
        BodyCase{"video",
                 [](ImTest& t) {
                     ImVideoContent video;
                     video.displayName = "video.mp4";
                     video.localPath = t.path("v.mp4");
                     video.thumbnailPath = t.path("v.jpg");
                     std::ofstream(video.localPath) << "mp4";
                     std::ofstream(video.thumbnailPath) << "thumb";
                     video.size = {320, 240};
                     return makeImVideoBody(video);
                 },
                 [](auto&, auto& got) {
                     auto& v = as<ImVideoBody>(got);
                     EXPECT_EQ(v.displayName, "video.mp4");
                     // The braces sit inside parentheses so the comma does not split the macro's
                     // arguments.
                     EXPECT_EQ(v.size, (Size{320, 240}));
                     // The thumbnail downloads by itself; the video waits to be asked for.
                     EXPECT_EQ(v.thumbnailDownloadStatus, ImAttachmentDownloaded);
                     EXPECT_EQ(ImTest::readFile(v.thumbnailLocalPath), "thumb");
                     EXPECT_EQ(v.attachmentDownloadStatus, ImAttachmentNotStarted);
                 }},
        BodyCase{"image",
                 [](ImTest&) { return makeImImageBody(ImPicture{{0xFF, 0xD8, 0xFF, 0xD9}, {640, 480}}); },
                 [](auto& sent, auto& got) {
                     auto& mine = as<ImImageBody>(sent);
                     // No display name was passed to the factory, so image.jpg is the name it
                     // fills in by itself.
                     EXPECT_EQ(mine.displayName, "image.jpg");
                     // The sender's local file holds exactly the picture bytes that were passed
                     // in.
                     EXPECT_EQ(ImTest::readFile(mine.localPath), std::string("\xFF\xD8\xFF\xD9"));
                     EXPECT_FALSE(mine.thumbnailLocalPath.empty());
                     auto& v = as<ImImageBody>(got);
                     EXPECT_EQ(v.displayName, "image.jpg");
                     EXPECT_EQ(v.size, (Size{640, 480}));
                     // No options were passed, so 0.6 is the quality the body carries by default
                     // to the receiver.
                     EXPECT_DOUBLE_EQ(v.imageOptions->compressionQuality, 0.6);
                     EXPECT_EQ(v.thumbnailDownloadStatus, ImAttachmentDownloaded);
                     // The receiver's thumbnail file holds the same bytes as the picture.
                     EXPECT_EQ(ImTest::readFile(v.thumbnailLocalPath), std::string("\xFF\xD8\xFF\xD9"));
                     EXPECT_FALSE(v.remotePath.empty());
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A video goes with its size, its length and its first picture as the
// thumbnail, a JPEG file beside the pictures' files; the receiver gets all
// three. A movie that does not read still goes, without a thumbnail.
// Held sends stay sending, as on a stalled connection: nothing reaches the
// receiver and nothing counts as work under way. Released, they go in the
// order they were sent.
TEST_F(ImMessagingTest, HeldSendsStaySendingUntilReleasedThenGoInOrder)
{
    auto alice = online("alice");
    auto bob = online("bob");
    // Holding is switched on before the sends, so both messages wait behind it.
    alice->holdSends(true);
    EXPECT_TRUE(alice->sendsHeld());
    auto first = sendText(alice, "bob", "一");
    auto second = sendText(alice, "bob", "二");
    settle();
    EXPECT_EQ(ImClient::workInFlight(), 0u);
    EXPECT_EQ(first->deliveryState, ImDeliveryStateDelivering);
    EXPECT_EQ(second->deliveryState, ImDeliveryStateDelivering);
    EXPECT_TRUE(bob.events->messages.empty());
    // Alice's recorder has no sent callback either; that callback only runs once a send completes.
    EXPECT_TRUE(alice.events->events.empty());

    // Releasing is enough: the settle after it carries both waiting sends through.
    alice->holdSends(false);
    EXPECT_FALSE(alice->sendsHeld());
    settle();
    EXPECT_EQ(first->deliveryState, ImDeliveryStateDelivered);
    EXPECT_EQ(second->deliveryState, ImDeliveryStateDelivered);
    ASSERT_EQ(bob.events->messages.size(), 2u);
    EXPECT_EQ(bodyText(bob.events->messages[0]), "一");
    EXPECT_EQ(bodyText(bob.events->messages[1]), "二");
}

TEST_F(ImMessagingTest, AVideoGoesWithItsFirstPictureSizeAndLength)
{
    auto alice = online("alice");
    auto bob = online("bob");
    ImVideoContent content;
    content.displayName = "video.mp4";
    content.localPath = path("clip.mp4");
    // writeTestMovie is asked for a 320 by 240 movie whose length comes out at 1.5 seconds, as the
    // duration check below shows.
    ASSERT_TRUE(testing_support::writeTestMovie(content.localPath, {320, 240, 10, 15, true}));
    auto sent = alice->sendImMessage(makeImMessage("bob", {makeImVideoBody(content)}));
    auto& mine = static_cast<ImVideoBody&>(*sent->firstBody());
    EXPECT_EQ(mine.size, (Size{320, 240}));
    EXPECT_EQ(mine.duration, 2);  // 1.5 seconds, rounded
    // fileLength is the size of the movie on disk, read back here for the comparison.
    EXPECT_EQ(mine.fileLength, static_cast<int64_t>(std::filesystem::file_size(content.localPath)));
    // The thumbnail is named from the message id plus -thumb.jpg, so each message's thumbnail gets
    // a file of its own.
    EXPECT_EQ(std::filesystem::path(mine.thumbnailLocalPath).filename(), sent->messageId + "-thumb.jpg");
    // The sender's thumbnail counts as downloaded because it was made on this device.
    EXPECT_EQ(mine.thumbnailDownloadStatus, ImAttachmentDownloaded);

    // The thumbnail is the first picture, as decoded on its own, 200 pixels wide.
    auto thumbnail = Image::fromFile(mine.thumbnailLocalPath);
    ASSERT_TRUE(thumbnail);
    ASSERT_EQ(thumbnail->pixelWidth(), ImClient::kVideoThumbnailSide);
    // The height keeps the movie's proportions at the thumbnail width: 200 × 240 / 320 = 150.
    ASSERT_EQ(thumbnail->pixelHeight(), 150);
    auto first = firstMovieFrame(content.localPath, ImClient::kVideoThumbnailSide);
    ASSERT_TRUE(first);
    const std::vector<uint32_t> pixels(thumbnail->pixels().begin(), thumbnail->pixels().end());
    // A mean difference under 6 against the first frame decoded at the same width, together with
    // one over 40 against the second test frame scaled the same way, shows the first picture was
    // taken and not a later one.
    EXPECT_LT(testing_support::meanDifference(pixels.data(), first->pixels.data(), pixels.size()), 6);
    const auto second = testing_support::scaledFrame(testing_support::testFrame(1, 320, 240), 320, 240, 200, 150);
    EXPECT_GT(testing_support::meanDifference(pixels.data(), second.data(), pixels.size()), 40);

    settle();
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivered);
    ASSERT_EQ(bob.events->messages.size(), 1u);
    auto& theirs = static_cast<ImVideoBody&>(*bob.events->messages[0]->firstBody());
    EXPECT_EQ(theirs.size, (Size{320, 240}));
    EXPECT_EQ(theirs.duration, 2);
    EXPECT_EQ(theirs.thumbnailDownloadStatus, ImAttachmentDownloaded);
    // The receiver's thumbnail file has the same bytes as the sender's.
    EXPECT_EQ(readFile(theirs.thumbnailLocalPath), readFile(mine.thumbnailLocalPath));

    // Not a movie: sent as it is, with no thumbnail and no size.
    ImVideoContent broken{"video.mp4", writeFile("broken.mp4", "not a movie at all")};
    auto other = alice->sendImMessage(makeImMessage("bob", {makeImVideoBody(broken)}));
    auto& body = static_cast<ImVideoBody&>(*other->firstBody());
    EXPECT_TRUE(body.thumbnailLocalPath.empty());
    // A zero size shows that no dimensions were read from the file.
    EXPECT_EQ(body.size, (Size{0, 0}));
    settle();
    // It is delivered anyway: a movie that cannot be read does not fail the send.
    EXPECT_EQ(other->deliveryState, ImDeliveryStateDelivered);
}

TEST_F(ImMessagingTest, ImageTranscoderEncodesAtTheBodyQuality)
{
    double seenQuality = 0;
    // A static hook on ImClient that replaces image encoding. It fills the JPEG bytes, the
    // thumbnail bytes and the thumbnail size through its reference arguments, and returns whether
    // it succeeded.
    ImClient::setImageTranscoder([&](const ImPicture& picture, double quality, std::vector<uint8_t>& jpeg,
                                     std::vector<uint8_t>& thumbnail, Size& thumbnailSize) {
        seenQuality = quality;
        jpeg = {'J', 'P', 'G'};
        thumbnail = {'T'};
        thumbnailSize = {120, 90};
        return true;
    });
    auto alice = online("alice");
    auto options = std::make_shared<ImImageOptions>();
    options->compressionQuality = 0.6;
    // The options' quality of 0.6 is the value the transcoder must be handed.
    auto sent = alice->sendImMessage(makeImMessage("bob", {makeImImageBody(ImPicture{{1, 2, 3}, {640, 480}}, "image.jpg", options)}));
    auto& image = static_cast<ImImageBody&>(*sent->firstBody());
    EXPECT_DOUBLE_EQ(seenQuality, 0.6);
    // The sender's files hold what the transcoder produced, not the input bytes.
    EXPECT_EQ(readFile(image.localPath), "JPG");
    EXPECT_EQ(readFile(image.thumbnailLocalPath), "T");
    EXPECT_EQ(image.thumbnailSize, (Size{120, 90}));

    // A picture that cannot be encoded fails the message instead of sending garbage.
    ImClient::setImageTranscoder([](auto&, double, auto&, auto&, auto&) { return false; });
    auto broken = alice->sendImMessage(makeImMessage("bob", {makeImImageBody(ImPicture{{1}, {1, 1}})}));
    settle();
    EXPECT_EQ(broken->deliveryState, ImDeliveryStateFailed);
    // Clears the static hook, which would otherwise stay installed for the tests that follow.
    ImClient::setImageTranscoder(nullptr);
}

TEST_F(ImMessagingTest, AttachmentFetchReportsProgressThenStatusAndSurvivesAFailure)
{
    auto alice = online("alice");
    auto bob = online("bob");
    // Voice content: a display name, the local file, an empty remote path and a duration of 3.
    ImVoiceContent voice{"audio", writeFile("rec.amr", "#!AMR\n1234"), {}, 3};
    alice->sendImMessage(makeImMessage("bob", {makeImVoiceBody(voice)}));
    settle();
    ASSERT_EQ(bob.events->messages.size(), 1u);
    auto got = bob.events->messages[0];
    auto& body = static_cast<ImVoiceBody&>(*got->firstBody());
    // Clearing bob's events leaves only what the two fetches report.
    bob.events->clear();

    // Only the next download fails, so the first fetch fails and the second one works.
    service->failNextDownloads(1);
    ImErrorOpt failure;
    bob->fetchImAttachment(got, [&](const ImMessagePtr&, const ImErrorOpt& e) { failure = e; });
    // The status changes to downloading at once, before anything settles.
    EXPECT_EQ(body.attachmentDownloadStatus, ImAttachmentDownloading);
    settle();
    EXPECT_EQ(body.attachmentDownloadStatus, ImAttachmentFailed);
    ASSERT_TRUE(failure);
    // The failed fetch reports exactly one attachment event, carrying code 1010.
    EXPECT_EQ(bob.events->only("attachment"), std::vector<std::string>{"attachment:1010"});

    bob.events->clear();
    // The progress steps 0.25, 0.75 and 1.0 show up as the percentages 25, 75 and 100, followed by
    // the final status.
    service->setDownloadProgressSteps({0.25f, 0.75f, 1.0f});
    bool done = false;
    bob->fetchImAttachment(got, [&](const ImMessagePtr& m, const ImErrorOpt& e) { done = !e && m == got; });
    settle();
    EXPECT_TRUE(done);
    EXPECT_THAT(bob.events->events, ElementsAre("progress:25", "progress:75", "progress:100", "attachment:ok"));
    EXPECT_EQ(body.attachmentDownloadStatus, ImAttachmentDownloaded);
    // The fetched file holds the voice file's bytes exactly as sent.
    EXPECT_EQ(readFile(body.localPath), "#!AMR\n1234");
    // The downloaded state is stored.
    bob.client.reset();
    // Bob's client and his party are dropped, so a new client on his device reads the stored
    // status anew.
    parties.clear();
    auto again = device("bob");
    ASSERT_FALSE(login(again));
    auto page = again->openImConversation("alice", ImConversationTypeChat)->loadEarlierImMessages(INT64_MAX, 1);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(static_cast<ImVoiceBody&>(*page[0]->firstBody()).attachmentDownloadStatus, ImAttachmentDownloaded);
}

// An attachment path is the service's only when it names a file inside its
// files folder once "..", "." and links are resolved: a sender's path that
// climbs out (or names a sibling folder sharing the prefix) is refused, and
// the receiver gets nothing that points at it.
TEST_F(ImMessagingTest, AnAttachmentPathOutsideTheServicesFilesIsRefused)
{
    auto alice = online("alice");
    auto bob = online("bob");
    // The service's files folder, inside which every remote path must resolve.
    const std::string files = home() + "/service/files";
    writeFile("secret.txt", "not for bob");
    const std::string secret = path("secret.txt");
    // A sibling folder whose path starts with the files folder's path, so a plain string-prefix
    // test would let it through.
    std::filesystem::create_directories(files + "-other");
    std::ofstream(files + "-other/x.amr") << "#!AMR\nother";
    // Four paths are refused: one climbing out to the secret file, one climbing to a service.db
    // beside the files folder, one in the sibling folder, and an absolute path outside.
    const std::string cases[] = {
        files + "/../../" + std::filesystem::path(secret).filename().string(),
        files + "/./../files/../" + "service.db",
        files + "-other/x.amr",
        secret,
    };
    for (const auto& remote : cases) {
        SCOPED_TRACE(remote);
        alice.events->clear();
        bob.events->clear();
        // Only a remote path is given, as if the sender pointed at a file the service already
        // holds.
        ImVoiceContent voice{"audio", {}, remote, 3};
        alice->sendImMessage(makeImMessage("bob", {makeImVoiceBody(voice)}));
        settle();
        // Each send fails with code 1012 and the failed state.
        EXPECT_EQ(alice.events->only("sent"), std::vector<std::string>{"sent:1012:state" +
                                                                       std::to_string(ImDeliveryStateFailed)});
        EXPECT_TRUE(bob.events->messages.empty());
    }
}

// The texts of a message a member reads are held to the rule every text
// the stand-in keeps is: broken UTF-8 and every control but a tab and the
// line breaks, in a text, a place's address or a file's name, and a text past
// its length, are refused (1012): the sender's message fails, as any refused
// send does, and the receiver gets nothing; line breaks, a tab, an emoji and
// a text of the longest length go through as sent.
TEST_F(ImMessagingTest, TextsWithControlsOrBrokenUtf8OrPastTheirLengthAreRefused)
{
    auto alice = online("alice");
    auto bob = online("bob");
    const std::string file = writeFile("notes.txt", "notes");
    // Every text here must be refused in each of the three body kinds below.
    const std::pair<const char*, std::string> refused[] = {
        {"NUL", std::string("好\0看", 7)},
        {"an escape", "好\x1B[2J看"},
        {"a bell", "\a"},
        {"DEL", "好\x7F看"},
        {"U+0085", "好\xC2\x85看"},
        {"a C1 control", "\xC2\x9B" "31m"},
        {"a stray byte", "好\xFF看"},
        {"a surrogate as UTF-8", "\xED\xA0\x80"},
        {"a cut sequence", "好看\xE5\xA5"},
        {"past its length", std::string(ImService::kLongestText + 1, 'a')},
        {"900 KB", std::string(900 * 1024, 'a')},
    };
    // Three body kinds carry a text: the message text, a place's address and a file's display
    // name.
    const std::pair<const char*, std::function<ImMessageBodyPtr(const std::string&)>> bodies[] = {
        {"text", [](const std::string& text) { return makeImTextBody(text); }},
        {"address", [](const std::string& text) { return makeImLocationBody(31.2, 121.5, text); }},
        {"file name", [&](const std::string& text) { return makeImFileBody(file, text); }},
    };
    for (const auto& [kind, make] : bodies) {
        SCOPED_TRACE(kind);
        for (const auto& [name, text] : refused) {
            SCOPED_TRACE(name);
            alice.events->clear();
            bob.events->clear();
            auto sent = alice->sendImMessage(makeImMessage("bob", {make(text)}));
            settle();
            EXPECT_EQ(sent->deliveryState, ImDeliveryStateFailed);
            EXPECT_EQ(alice.events->only("sent"),
                      std::vector<std::string>{"sent:1012:state" + std::to_string(ImDeliveryStateFailed)});
            EXPECT_TRUE(bob.events->messages.empty());
        }
        for (const std::string& text :
             {std::string("一\n二\r\n三\r\t末\xF0\x9F\x98\x80[:D]"), std::string(ImService::kLongestText, 'a')}) {
            alice.events->clear();
            bob.events->clear();
            auto sent = alice->sendImMessage(makeImMessage("bob", {make(text)}));
            settle();
            EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivered);
            ASSERT_EQ(bob.events->messages.size(), 1u);
        }
    }
}

TEST_F(ImMessagingTest, OfflineMessagesArriveAsOneBatchAtLogin)
{
    auto alice = online("alice");
    // Bob has a client but is not logged in, so alice's sends wait on the service.
    auto bob = device("bob");
    sendText(alice, "bob", "one");
    sendText(alice, "bob", "two");
    // The command counts as one of the three waiting messages but arrives apart from the texts.
    auto command = makeImMessage("bob", {makeImCommandBody("refresh")});
    alice->sendImMessage(command);
    settle();
    EXPECT_EQ(service->offlineMessageCount("bob"), 3u);

    ASSERT_FALSE(login(bob));
    // The login brings them as one batch: a start, two received, done with two, then one command;
    // no live received or command events fire.
    EXPECT_THAT(bob.events->only("offline"),
                ElementsAre("offlineStarting", "offlineReceived:2", "offlineDone:2", "offlineCommands:1"));
    EXPECT_TRUE(bob.events->only("received").empty());
    EXPECT_TRUE(bob.events->only("command").empty());
    ASSERT_EQ(bob.events->messages.size(), 2u);
    EXPECT_EQ(bodyText(bob.events->messages[0]), "one");
    EXPECT_EQ(bodyText(bob.events->messages[1]), "two");
    // Both messages from the batch count as unread in the conversation.
    EXPECT_EQ(bob->openImConversation("alice", ImConversationTypeChat)->imUnreadCount(), 2);
    // The service's queue for bob is empty once the login took the batch.
    EXPECT_EQ(service->offlineMessageCount("bob"), 0u);
}

// What bob's store cannot keep (its commit refused), his client does not
// hold either: messages waiting for his login stay waiting on the service
// until a login whose store keeps them, one arriving while he is online is
// dropped, his own send fails before it leaves, a local insertion answers
// false, and no conversation is made for any of them.
TEST_F(ImMessagingTest, WhatTheStoreDoesNotKeepTheClientDoesNotHold)
{
    const CommitRefusals refusals;
    auto alice = online("alice");
    auto bob = device("bob");
    ASSERT_FALSE(login(bob));
    // Bob's client store file; commits to it are refused from the next line on.
    const std::string store = folderOf("bob") + "/bob/im.sqlite";
    ASSERT_TRUE(std::filesystem::exists(store));
    CommitRefusals::refuse(store, "refused");
    // Disconnecting and then reconnecting makes the service deliver the waiting messages at the
    // reconnection.
    service->setConnectionState("bob", ImConnectionDisconnected);
    sendText(alice, "bob", "refused while away");
    sendText(alice, "bob", "and the one after it");
    settle();
    ASSERT_EQ(service->offlineMessageCount("bob"), 2u);
    service->setConnectionState("bob", ImConnectionConnected);
    settle();
    EXPECT_TRUE(bob.events->messages.empty());
    EXPECT_EQ(service->offlineMessageCount("bob"), 2u) << "they wait for a store that keeps them";

    // Three more refusals follow at once: a message arriving live, bob's own send, and a local
    // insertion.
    sendText(alice, "bob", "refused while online");
    auto mine = sendText(bob, "alice", "refused on its way out");
    auto local = makeImMessage("bob", {makeImTextBody("refused here")});
    local->from = "mascot";
    // It answers false because the store refused the commit.
    EXPECT_FALSE(bob->insertLocalImMessage(local));
    settle();
    EXPECT_TRUE(bob.events->messages.empty());
    EXPECT_EQ(mine->deliveryState, ImDeliveryStateFailed);
    // The sent callback carries the store-failed code together with the failed state.
    EXPECT_EQ(bob.events->only("sent"), std::vector<std::string>{"sent:" + std::to_string(ImErrorStoreFailed) +
                                                                 ":state" + std::to_string(ImDeliveryStateFailed)});
    // Bob's send failed before it left, so alice receives nothing.
    EXPECT_TRUE(alice.events->messages.empty());
    EXPECT_TRUE(bob->allImConversations().empty());

    // Commits are allowed again and the connection is cycled; the two that waited arrive, while
    // the one refused during the online phase does not come back.
    CommitRefusals::allow(store);
    service->setConnectionState("bob", ImConnectionDisconnected);
    service->setConnectionState("bob", ImConnectionConnected);
    settle();
    ASSERT_EQ(bob.events->messages.size(), 2u);
    EXPECT_EQ(bodyText(bob.events->messages[0]), "refused while away");
    EXPECT_EQ(service->offlineMessageCount("bob"), 0u);
    ASSERT_EQ(bob->allImConversations().size(), 1u);
    EXPECT_EQ(bob->allImConversations()[0]->loadEarlierImMessages(INT64_MAX, 10).size(), 2u);
}

TEST_F(ImMessagingTest, CommandsReachOnlyTheCommandCallbackAndAreNotStored)
{
    auto alice = online("alice");
    auto bob = online("bob");
    // A command whose action is typing.
    alice->sendImMessage(makeImMessage("bob", {makeImCommandBody("typing")}));
    settle();
    EXPECT_THAT(bob.events->events, ElementsAre("command"));
    EXPECT_EQ(static_cast<ImCommandBody&>(*bob.events->commands[0]->firstBody()).action, "typing");
    // No conversation is made for a command.
    EXPECT_TRUE(bob->allImConversations().empty());
}

TEST_F(ImMessagingTest, ReadReceiptMarksTheSendersLiveCopy)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto sent = sendText(alice, "bob", "did you read this?");
    settle();
    alice.events->clear();
    // Bob sends a receipt for the copy he received, and alice's live sent message becomes
    // read-acked.
    EXPECT_TRUE(bob->sendImReadReceipt(bob.events->messages[0]));
    settle();
    EXPECT_TRUE(sent->isReadAcked);
    EXPECT_THAT(alice.events->events, ElementsAre("receipt:" + sent->messageId));

    // Only received one-to-one messages take a receipt.
    EXPECT_FALSE(alice->sendImReadReceipt(sent));
    auto group = makeImMessage("g1", {makeImTextBody("x")});
    group->messageType = ImConversationTypeGroupChat;
    group->from = "bob";
    EXPECT_FALSE(alice->sendImReadReceipt(group));

    // A receipt injected for the partner works the same, and is stored.
    auto second = sendText(alice, "bob", "and this?");
    settle();
    alice.events->clear();
    // The service sends a receipt as bob, without going through bob's client.
    service->injectReadReceipt("bob", "alice", second->messageId);
    settle();
    EXPECT_TRUE(second->isReadAcked);
    EXPECT_TRUE(alice.events->saw("receipt:" + second->messageId));
}

TEST_F(ImMessagingTest, ForbiddenWordsRefusalFailsTheMessageAndResendKeepsItsId)
{
    auto alice = online("alice");
    auto bob = online("bob");
    // Makes the service answer alice's send with this error; the later resend goes through, so
    // here it applies only to the first send.
    service->forceSendResult("alice", ImError{ImErrorForbiddenWords, "forbidden words"});
    auto sent = sendText(alice, "bob", "bad words");
    settle();
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateFailed);
    // Two events: the sent callback with the error and failed state, then a delivery event naming
    // the error and bob.
    EXPECT_THAT(alice.events->events, ElementsAre("sent:1015:state3", "delivery:1015:bob"));
    EXPECT_TRUE(bob.events->messages.empty());

    alice.events->clear();
    // Resend returns the same message object and puts it straight back into delivering.
    auto again = alice->resendImMessage(sent);
    EXPECT_EQ(again, sent);
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivering);
    settle();
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivered);
    ASSERT_EQ(bob.events->messages.size(), 1u);
    EXPECT_EQ(bob.events->messages[0]->messageId, sent->messageId);
    // One stored copy of the message, not two.
    EXPECT_EQ(alice->openImConversation("bob", ImConversationTypeChat)->loadEarlierImMessages(INT64_MAX, 10).size(), 1u);
}

TEST_F(ImMessagingTest, StoreSurvivesARestartOfTheClient)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto carol = online("carol");
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i) {
        // Moves the test clock on before each send, so each message is stamped later than the one
        // before it.
        advance(1.0);
        ids.push_back(sendText(alice, "bob", "m" + std::to_string(i))->messageId);
    }
    // Carol's message comes last, which makes her conversation the newest.
    advance(1.0);
    sendText(carol, "bob", "from carol");
    settle();
    auto fromAlice = bob->openImConversation("alice", ImConversationTypeChat);
    fromAlice->setImConversationExt(std::make_shared<const Json>(Json{{"groupSubject", "x"}}));
    // This is the last message received, carol's, whose ext must come back after the restart as
    // the latest message's ext.
    bob.events->messages.back()->ext = std::make_shared<const Json>(Json{{"isPlayed", true}});
    bob->saveImMessageExt(bob.events->messages.back());
    // An empty conversation, opened but never written to, must still be listed after the restart.
    bob->openImConversation("empty-one", ImConversationTypeChat);
    // Marks alice's first message read, so four of her five stay unread: 1 + 4 = 5 unread in all.
    fromAlice->markImMessageRead(ids[0]);

    // A new client on the same device folder: the process was restarted.
    parties.erase(parties.begin() + 1);
    bob.client.reset();
    auto restarted = device("bob");
    ASSERT_FALSE(login(restarted));
    // Reads the conversations back from the device folder's store.
    restarted->loadImLocalStore();
    auto all = restarted->allImConversations();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->chatter(), "carol");  // newest activity first
    EXPECT_EQ(all[1]->chatter(), "alice");
    EXPECT_EQ(all[2]->chatter(), "empty-one");  // empty conversations stay listed
    EXPECT_EQ(all[0]->imUnreadCount(), 1);
    EXPECT_EQ(all[1]->imUnreadCount(), 4);
    EXPECT_EQ(restarted->imUnreadCount(), 5);
    ASSERT_TRUE(all[1]->imConversationExt());
    EXPECT_EQ((*all[1]->imConversationExt())["groupSubject"], "x");
    auto latest = all[0]->imLatestMessage();
    ASSERT_TRUE(latest && latest->ext);
    EXPECT_EQ((*latest->ext)["isPlayed"], true);

    // Pages: up to n messages older than a time, oldest first.
    auto newest = all[1]->loadEarlierImMessages(INT64_MAX, 2);
    ASSERT_EQ(newest.size(), 2u);
    // The page of 2 before INT64_MAX holds the two newest messages, ids 3 and 4, oldest first.
    EXPECT_EQ(newest[0]->messageId, ids[3]);
    EXPECT_EQ(newest[1]->messageId, ids[4]);
    // The next page, before message 3's timestamp, holds the remaining three, ids 0 to 2.
    auto earlier = all[1]->loadEarlierImMessages(newest[0]->timestamp, 20);
    ASSERT_EQ(earlier.size(), 3u);
    EXPECT_EQ(earlier[0]->messageId, ids[0]);
    EXPECT_TRUE(earlier[0]->isRead);
    // Only the first message is read, from the markImMessageRead call before the restart.
    EXPECT_FALSE(earlier[1]->isRead);
}

TEST_F(ImMessagingTest, LocalMessagesAndRemovals)
{
    auto alice = online("alice");
    // A local message from mascot, marked delivered and inserted without being sent.
    auto welcome = makeImMessage("alice", {makeImTextBody("欢迎")});
    welcome->from = "mascot";
    welcome->deliveryState = ImDeliveryStateDelivered;
    ASSERT_TRUE(alice->insertLocalImMessage(welcome));
    settle();
    // A local insertion fires the conversation-list update first and then the unread update, the
    // reverse of a received message.
    EXPECT_THAT(alice.events->events, ElementsAre("conversations", "unread"));
    auto conversation = alice->openImConversation("mascot", ImConversationTypeChat);
    EXPECT_EQ(conversation->imLatestMessage(), welcome);
    EXPECT_EQ(conversation->imUnreadCount(), 1);
    EXPECT_EQ(service->offlineMessageCount("mascot"), 0u);  // never sent

    struct Case {
        bool deleteMessages;
        std::size_t messagesLeft;
    };
    // Two cases: removing the conversation but keeping its messages leaves one stored, while
    // deleting them leaves none.
    for (auto c : {Case{false, 1}, Case{true, 0}}) {
        auto m = makeImMessage("zed", {makeImTextBody("x")});
        m->from = "zed";
        alice->insertLocalImMessage(m);
        settle();
        alice.events->clear();
        EXPECT_TRUE(alice->removeImConversations({"zed"}, c.deleteMessages, true));
        settle();
        EXPECT_THAT(alice.events->events, ElementsAre("conversations", "unread"));
        // Only mascot's conversation stays listed once zed's is removed.
        EXPECT_EQ(alice->allImConversations().size(), 1u);
        // Reopening zed's conversation shows what the store still holds for it.
        EXPECT_EQ(alice->openImConversation("zed", ImConversationTypeChat)->loadEarlierImMessages(INT64_MAX, 5).size(),
                  c.messagesLeft);
        // Deletes zed's messages between the cases, so each case starts from one new message.
        alice->removeImConversation("zed", true, false);
    }

    // Removing the only message clears the latest message and brings the unread count to zero.
    conversation->removeImMessage(welcome->messageId);
    EXPECT_EQ(conversation->imLatestMessage(), nullptr);
    EXPECT_EQ(conversation->imUnreadCount(), 0);
}

TEST_F(ImMessagingTest, ListenersAreCalledInOrderOnceAndOnlyWhileAlive)
{
    auto alice = online("alice");
    auto bob = online("bob");
    std::vector<std::string> order;
    // A listener that writes its name into the shared list when a message arrives.
    struct Named : ImChatDelegate {
        std::string name;
        std::vector<std::string>* order;
        void onImMessageReceived(const ImMessagePtr&) override { order->push_back(name); }
    };
    auto first = std::make_shared<Named>();
    first->name = "first";
    first->order = &order;
    auto second = std::make_shared<Named>();
    second->name = "second";
    second->order = &order;
    auto gone = std::make_shared<Named>();
    gone->name = "gone";
    gone->order = &order;
    bob->addImListener(first);
    bob->addImListener(second);
    // Adding the same listener a second time still leaves it registered once.
    bob->addImListener(first);  // again: still once
    bob->addImListener(gone);
    // Released right after being added, it gets no call afterwards.
    gone.reset();  // a screen that went away

    sendText(alice, "bob", "hi");
    settle();
    // Calls follow the order in which listeners were added, once each.
    EXPECT_THAT(order, ElementsAre("first", "second"));

    order.clear();
    bob->removeImListener(first);
    sendText(alice, "bob", "again");
    // Removed before its callback ran: nothing reaches it.
    settle();
    EXPECT_THAT(order, ElementsAre("second"));
}

TEST_F(ImMessagingTest, ListenerWithAQueueAndCompletionsWithoutOne)
{
    auto alice = online("alice");
    auto bob = online("bob");
    // A serial queue that the listener's calls run on, away from the main thread.
    auto queue = DispatchQueue::createSerial("im-test");
    struct OnQueue : ImChatDelegate {
        std::atomic<bool> seen{false};
        std::atomic<bool> onMain{true};
        void onImMessageReceived(const ImMessagePtr&) override
        {
            onMain = platform::isMainThread();
            // Wake the main loop that waits for this.
            RunLoop::main().post([this] { seen = true; });
        }
    };
    auto listener = std::make_shared<OnQueue>();
    // Registered together with the queue, so its callbacks run there and not on the main loop.
    bob->addImListener(listener, queue.get());
    sendText(alice, "bob", "hi");
    // waitFor returns true once the flag set by the posted main-loop task is seen.
    ASSERT_TRUE(waitFor([&] { return listener->seen.load(); }));
    EXPECT_FALSE(listener->onMain);
    bob->removeImListener(listener.get());
    // Lets any queued call finish before the listener is destroyed.
    queue->waitUntilIdle();
}

TEST_F(ImMessagingTest, SendingWhileDisconnectedFailsAndQueuedMessagesFollowTheReconnection)
{
    auto alice = online("alice");
    auto bob = online("bob");
    // The service drops alice's connection; her client then reports the new state in a connection
    // event.
    service->setConnectionState("alice", ImConnectionDisconnected);
    settle();
    EXPECT_EQ(alice->connectionState(), ImConnectionDisconnected);
    EXPECT_TRUE(alice.events->saw("connection:1"));
    auto sent = sendText(alice, "bob", "lost");
    settle();
    // A send made while disconnected fails outright.
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateFailed);

    sendText(bob, "alice", "while you were away");
    settle();
    // Bob's message waits on the service while alice is away.
    EXPECT_TRUE(alice.events->messages.empty());
    service->setConnectionState("alice", ImConnectionConnected);
    settle();
    EXPECT_TRUE(alice.events->saw("connection:0"));
    // Reconnecting delivers it as an offline batch of one.
    EXPECT_TRUE(alice.events->saw("offlineDone:1"));
}

TEST_F(ImMessagingTest, GroupAndRoomMessagesCarryTheSenderAndReachOtherMembers)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto carol = online("carol");
    // Makes the group on the service directly and returns its id.
    std::string groupId = service->createGroupAs("alice", "friends", {"bob", "carol"}, ImGroupSetting{});
    settle();
    auto sent = sendText(bob, groupId, "hi all", ImConversationTypeGroupChat);
    settle();
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivered);
    // The sender does not receive its own group message.
    EXPECT_TRUE(bob.events->messages.empty());
    for (auto* p : {&alice, &carol}) {
        ASSERT_EQ(p->events->messages.size(), 1u) << p->name;
        auto got = p->events->messages[0];
        EXPECT_EQ(got->conversationChatter, groupId);
        // The sender travels in groupSenderName, while the conversation's chatter is the group id.
        EXPECT_EQ(got->groupSenderName, "bob");
        EXPECT_EQ(got->messageType, ImConversationTypeGroupChat);
        EXPECT_EQ((*p)->openImConversation(groupId, ImConversationTypeGroupChat)->imUnreadCount(), 1);
    }

    // Strangers cannot write to the group.
    auto dave = online("dave");
    auto refused = sendText(dave, groupId, "let me in", ImConversationTypeGroupChat);
    settle();
    // Dave is not a member, so his send fails.
    EXPECT_EQ(refused->deliveryState, ImDeliveryStateFailed);
}

}  // namespace
}  // namespace im_test
