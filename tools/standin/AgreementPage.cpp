/*
 * Holds the service's user-agreement page as one HTML document in simplified Chinese, with its
 * styles inline, and hands out a reference to that single copy.
 */
#include "tools/standin/AgreementPage.h"

namespace standin {

// The page is a function-local static, built on the first call, even with concurrent callers, as
// C++ guarantees for such statics. Every call returns the same unchanged string, so a caller may
// keep the reference for the life of the program.
const std::string& agreementPageHtml()
{
    // The raw literal's "html" delimiter lets the page's quotes and parentheses stand without
    // escapes. The utf-8 meta and lang attribute describe the Chinese text that follows.
    static const std::string page = R"html(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Lunavy用户协议</title>
<style>
body { margin: 0; padding: 16px 16px 32px; color: #333333; font-size: 15px; line-height: 1.6; background: #ffffff; }
h1 { font-size: 22px; text-align: center; margin: 8px 0 4px; color: #212121; }
.date { text-align: center; color: #999999; font-size: 12px; margin: 0 0 16px; }
h2 { font-size: 17px; margin: 20px 0 6px; padding-left: 8px; border-left: 4px solid #f8d71c; color: #212121; }
p { margin: 6px 0; }
.note { background: #fdf6d3; border: 1px solid #f0e0a0; padding: 10px; margin-top: 20px; font-size: 13px; }
</style>
</head>
<body>
<h1>Lunavy用户协议</h1>
<p class="date">本版本自发布之日起生效</p>
<h2>一、协议的接受</h2>
<p>欢迎加入Lunavy。在注册账号之前，请你仔细阅读本协议的全部内容。你点击“完成注册”即表示你已阅读、理解并同意遵守本协议；如果你不同意，请不要注册或使用本服务。</p>
<h2>二、账号与安全</h2>
<p>你应使用本人的手机号码注册，并妥善保管账号和密码。因你自己泄露密码而造成的损失由你本人承担；发现账号被他人使用时，请立即联系我们。</p>
<p>一个手机号码只能注册一个账号，账号仅供你本人使用，不得转让、出借或出售。</p>
<h2>三、真实的个人资料</h2>
<p>Lunavy是帮助单身人士结识同城朋友的社区。你填写的头像、昵称、性别、年龄和情感状态应当真实，不得冒用他人身份或照片。</p>
<h2>四、社区行为规范</h2>
<p>在论坛、私信和群组中，请文明交流、尊重他人。不得发布违法、色情、暴力、诈骗、广告或侵犯他人隐私的内容，不得骚扰其他会员。</p>
<p>对违反规范的内容，我们可以删除；情节严重的，我们可以限制或停止相关账号的使用。</p>
<h2>五、个人信息保护</h2>
<p>我们只在提供服务所需的范围内收集和使用你的信息，例如用于登录的手机号码和用于推荐同城会员的所在城市。未经你的同意，我们不会向第三方出售你的个人信息。</p>
<h2>六、服务的变更与中止</h2>
<p>我们会不断改进服务，也可能调整或停止部分功能。涉及你重要权益的变更，我们会提前在应用内公告。</p>
<h2>七、其他</h2>
<p>本协议的解释与争议解决适用中华人民共和国法律。协议条款如有更新，更新后的版本将在本页面公布。</p>
<p class="note">如对本协议有任何疑问，请在“我的”页面中通过意见反馈联系我们。</p>
</body>
</html>
)html";
    return page;
}

}  // namespace standin
