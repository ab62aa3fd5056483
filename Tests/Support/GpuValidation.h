#pragma once
// Every program that includes this header runs its Vulkan work under the Khronos validation layer with
// synchronization validation on: before main it writes the layer's settings file into the private
// runtime folder, points the loader at the layer and the layer at the file, and asks the back end to
// give every instance a debug-utils messenger. Each validation error, warning and performance warning
// then fails the running test with its message id, unless the id is on the short list of intended ones
// below (each with its reason) or the test allows it for a while (AllowedValidationMessage). A program
// whose machine lacks the layer fails at start ("vulkan-validationlayers" is a test dependency).
//
// Render thread only: the layer reports on the thread that made the call, the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanLoader.h"
#include "Tests/Support/PrivateRuntimeFolder.h"

namespace GpuTest {

inline constexpr const char* VALIDATION_LAYER = "VK_LAYER_KHRONOS_validation";

namespace detail {

struct AllowedId {
    std::string id;
    uint32_t seen = 0;
};

// The ids allowed right now, innermost last.
inline std::vector<AllowedId*>& Allowed_Ids()
{
    static std::vector<AllowedId*> allowed;
    return allowed;
}

struct IntendedMessage {
    const char* id;
    const char* texts[2]; // parts the message must hold too (null: none)
    const char* reason;
};

// Warnings that come of a choice, allowed in every GPU test. Keep this list short: a new entry needs
// the reason why things must work this way, and a text that narrows it to that one case.
inline constexpr IntendedMessage INTENDED_MESSAGES[] = {
    {"Loader Message",
     {"env var 'VK_INSTANCE_LAYERS' defined", nullptr},
     "this harness switches the validation layer on through VK_INSTANCE_LAYERS, and the loader says so"},
    {"UNASSIGNED-CoreValidation-DrawState-InvalidImageLayout",
     {"vkCmdCopyImage:", "instead of GENERAL."},
     "a copy between two subresources of one texture: the back end tracks one layout per image, and the "
     "one layout that serves as copy source and destination at once is GENERAL"},
};

inline bool Is_Intended(const std::string& id, const char* message)
{
    if (message == nullptr)
        return false;
    for (const IntendedMessage& intended : INTENDED_MESSAGES) {
        bool holds = id == intended.id;
        for (const char* text : intended.texts)
            holds = holds && (text == nullptr || std::strstr(message, text) != nullptr);
        if (holds)
            return true;
    }
    return false;
}

inline const char* Message_Kind(bool error, VkDebugUtilsMessageTypeFlagsEXT type)
{
    if (error)
        return "error";
    return (type & VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT) != 0 ? "performance warning" : "warning";
}

inline VKAPI_ATTR VkBool32 VKAPI_CALL On_Validation_Message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                            VkDebugUtilsMessageTypeFlagsEXT type,
                                                            const VkDebugUtilsMessengerCallbackDataEXT* data, void*)
{
    constexpr VkDebugUtilsMessageSeverityFlagsEXT reported =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
    if ((severity & reported) == 0 || data == nullptr)
        return VK_FALSE;
    const std::string id = data->pMessageIdName != nullptr ? data->pMessageIdName : "(no message id)";
    for (AllowedId* allowed : Allowed_Ids()) {
        if (allowed->id == id) {
            ++allowed->seen;
            return VK_FALSE;
        }
    }
    const bool error = (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) != 0;
    if (!error && Is_Intended(id, data->pMessage))
        return VK_FALSE;
    ADD_FAILURE() << "Vulkan validation " << Message_Kind(error, type) << " " << id << ": "
                  << (data->pMessage != nullptr ? data->pMessage : "");
    return VK_FALSE;
}

// Runs before main, so the first instance of the program is already made under the layer.
inline bool Use_Validation_Layer()
{
    const std::filesystem::path settings = Use_Private_Runtime_Folder() / "vk_layer_settings.txt";
    {
        std::ofstream file(settings);
        file << "khronos_validation.enables = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT,"
                "VALIDATION_CHECK_ENABLE_SYNCHRONIZATION_VALIDATION_QUEUE_SUBMIT\n"
                "khronos_validation.report_flags = error,warn,perf\n"
                "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_CALLBACK\n"
                // Every repetition of a message must reach the test that causes it.
                "khronos_validation.enable_message_limit = false\n";
    }
    setenv("VK_LAYER_SETTINGS_PATH", settings.c_str(), 1);
    setenv("VK_INSTANCE_LAYERS", VALIDATION_LAYER, 1);

    VkDebugUtilsMessengerCreateInfoEXT messenger = {};
    messenger.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    messenger.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
    messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messenger.pfnUserCallback = On_Validation_Message;
    vkdev::Set_Vulkan_Debug_Messenger(&messenger);

    // The layer must be there: without it the GPU tests would pass without checking anything.
    class RequireLayer : public ::testing::Environment {
    public:
        void SetUp() override
        {
            if (!vkdev::Load_Vulkan_Loader())
                return; // no Vulkan here at all: the tests say so themselves
            uint32_t count = 0;
            vkEnumerateInstanceLayerProperties(&count, nullptr);
            std::vector<VkLayerProperties> layers(count);
            vkEnumerateInstanceLayerProperties(&count, layers.data());
            for (uint32_t i = 0; i < count; ++i) {
                if (std::string(layers[i].layerName) == VALIDATION_LAYER)
                    return;
            }
            FAIL() << VALIDATION_LAYER << " is not installed (Debian package vulkan-validationlayers)";
        }
    };
    ::testing::AddGlobalTestEnvironment(new RequireLayer);
    return true;
}

inline const bool validationLayerInUse = Use_Validation_Layer();

} // namespace detail

// Allows one validation message id while the object lives, in the test that makes the case the
// message reports (an object that outlives its device); every other id still fails the test.
class AllowedValidationMessage {
public:
    explicit AllowedValidationMessage(std::string id)
    {
        entry.id = std::move(id);
        detail::Allowed_Ids().push_back(&entry);
    }
    ~AllowedValidationMessage() { std::erase(detail::Allowed_Ids(), &entry); }
    AllowedValidationMessage(const AllowedValidationMessage&) = delete;
    AllowedValidationMessage& operator=(const AllowedValidationMessage&) = delete;

    // How often the id was reported since the object was made.
    uint32_t Seen() const { return entry.seen; }

private:
    detail::AllowedId entry;
};

} // namespace GpuTest
