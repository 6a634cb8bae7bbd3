// The Encoding setting, the program's own UTF-8 rules, and how often "auto"
// takes a GBK code for UTF-8.
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "encoding/CodeEncoding.h"
#include "encoding/Utf8.h"

namespace {

TEST(EncodingSetting, ReadsTheValuesItKnowsAndTakesAnythingElseAsNoKey) {
    using Kind = CodeEncoding::Kind;
    const struct {
        const char* value;
        CodeEncoding expected;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"UTF-8", {Kind::CodePage, 65001}},
        {" utf-8 ", {Kind::CodePage, 65001}},
        {"Utf8", {Kind::CodePage, 65001}},
        {"65001", {Kind::CodePage, 65001}},
        {"936", {Kind::CodePage, 936}},
        {"950", {Kind::CodePage, 950}},
        {"54936", {Kind::CodePage, 54936}},
        {"AUTO", {Kind::Auto, 0}},
        {"\tauto", {Kind::Auto, 0}},
        {"0", {}},
        {"65536", {}},
        {"123456", {}},
        {"-936", {}},
        {"936 ", {Kind::CodePage, 936}},
        {"9 36", {}},
        {"GBK", {}},
        {"UTF-16", {}},
        {"utf", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(encodingSetting(c.value), c.expected) << '"' << c.value << '"';
    EXPECT_FALSE(encodingSetting("").decoded());
    EXPECT_TRUE(encodingSetting("936").decoded());
}

TEST(EncodingSetting, EachCodeIsReadInItsCodePage) {
    const CodeEncoding none = encodingSetting(""), big5 = encodingSetting("950"), automatic = encodingSetting("auto");
    const std::string_view gbk = "货号-中文123", utf = utf8Bytes(u8"货号-中文123");
    EXPECT_EQ(codePageOf(none, utf), AnsiCodePage);
    EXPECT_EQ(codePageOf(big5, gbk), 950u);
    EXPECT_EQ(codePageOf(automatic, utf), Utf8CodePage);
    EXPECT_EQ(codePageOf(automatic, gbk), AnsiCodePage);
    EXPECT_EQ(codePageOf(automatic, "6901234567892"), AnsiCodePage);  // ASCII is the same either way
}

TEST(Utf8, DecodesWellFormedTextAndMarksEachIllFormedPartOnce) {
    const struct {
        std::string_view bytes;
        std::u16string expected;
        bool valid;
    } cases[] = {
        {"", u"", true},
        {"ABC-123", u"ABC-123", true},
        {utf8Bytes(u8"货号-中文123"), u"货号-中文123", true},
        {utf8Bytes(u8"é€𠀀😀"), u"é€𠀀😀", true},                  // two, three and four bytes
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},           // the last code point
        {"A\x80" "B", u"A\uFFFDB", false},                    // a stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD", false},                  // overlong: never a lead
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},        // overlong three bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},        // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // past U+10FFFF
        {"\xE4\xB8", u"\uFFFD", false},                        // cut short at the end
        {"\xE4\xB8" "A", u"\uFFFDA", false},                   // cut short before ASCII
        {"\xF0\x9F\x98", u"\uFFFD", false},
        {"\xFF\xFE", u"\uFFFD\uFFFD", false},
        {"\xBB\xF5\xBA\xC5", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // 货号 in GBK
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16FromUtf8(c.bytes), c.expected) << testing::PrintToString(c.bytes);
        EXPECT_EQ(isUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
        if (c.valid) {
            EXPECT_EQ(utf8FromUtf16(c.expected), c.bytes);
        }
    }
}

TEST(Utf8, AnUnpairedSurrogateBecomesTheReplacementCharacter) {
    EXPECT_EQ(utf8FromUtf16(u"A\xD800" "B"), utf8Bytes(u8"A\uFFFDB"));
    EXPECT_EQ(utf8FromUtf16(std::u16string(1, u'\xDC00')), utf8Bytes(u8"\uFFFD"));
    EXPECT_EQ(utf8FromUtf16(u"\xD83D"), utf8Bytes(u8"\uFFFD"));  // a high surrogate at the end
}

// Codes as shops send them, in both encodings: "auto" takes the UTF-8 ones
// for UTF-8 and the GBK ones for GBK.
TEST(AutoEncoding, TellsRealCodesApart) {
    const struct {
        std::string_view gbk, utf;
    } codes[] = {
        {"货号-中文123", utf8Bytes(u8"货号-中文123")},
        {"苹果（红富士）5kg", utf8Bytes(u8"苹果（红富士）5kg")},
        {"上海市浦东新区", utf8Bytes(u8"上海市浦东新区")},
        {"订单2024-0815-仓库B", utf8Bytes(u8"订单2024-0815-仓库B")},
        {"ＳＫＵ：Ａ１２", utf8Bytes(u8"ＳＫＵ：Ａ１２")},
        {"商品名称", utf8Bytes(u8"商品名称")},
    };
    for (const auto& c : codes) {
        EXPECT_FALSE(looksUtf8(c.gbk)) << c.utf;
        EXPECT_TRUE(looksUtf8(c.utf)) << c.utf;
    }
    EXPECT_FALSE(looksUtf8("6901234567892"));  // ASCII: the ANSI code page, bytes unchanged
}

// The risk of "auto": a short GBK text can be valid UTF-8 by chance.  Counted
// on common two-character words (the narrow literals are GBK bytes); the
// README gives the figure.
TEST(AutoEncoding, CountsHowOftenATwoCharacterGbkWordPassesForUtf8) {
    const std::string_view words[] = {
    "商品", "货号", "仓库", "库存", "条码", "扫描", "价格", "数量", "订单", "客户", "供应", "发货", "收货", "退货", "出库", "入库",
    "批次", "日期", "名称", "规格", "型号", "颜色", "尺寸", "重量", "单位", "箱子", "包装", "标签", "红色", "蓝色", "白色", "黑色",
    "绿色", "黄色", "大号", "中号", "小号", "苹果", "香蕉", "牛奶", "面包", "鸡蛋", "大米", "食用", "饮料", "啤酒", "香烟", "药品",
    "口罩", "手机", "电脑", "电池", "耳机", "衣服", "裤子", "鞋子", "帽子", "毛巾", "牙膏", "洗发", "纸巾", "文具", "铅笔", "本子",
    "玩具", "北京", "上海", "广州", "深圳", "杭州", "南京", "武汉", "成都", "重庆", "天津", "西安", "长沙", "中国", "公司", "工厂",
    "门店", "超市", "商店", "市场", "销售", "采购", "财务", "管理", "系统", "设备", "机器", "工具", "材料", "配件", "零件", "螺丝",
    "钢管", "木材", "塑料", "玻璃", "纸箱", "托盘", "货架", "叉车", "司机", "员工", "经理", "老板", "顾客", "会员", "积分", "优惠",
    "折扣", "现金", "支付", "发票", "合同", "报表", "统计", "盘点", "调拨", "损耗", "过期", "新品", "热销", "特价", "促销", "赠品",
    "样品", "正品", "二手", "进口", "国产", "本地", "外地", "东方", "西方", "南方", "北方", "春天", "夏天", "秋天", "冬天", "早上",
    "中午", "晚上", "今天", "明天", "昨天", "星期", "月份", "年度", "时间", "地址", "电话", "号码", "姓名", "性别", "年龄", "学生",
    "老师", "学校", "医院", "银行", "酒店", "餐厅", "厨房", "卫生", "安全", "质量", "检验", "合格", "维修", "保修", "服务", "快递",
    "物流", "运输", "配送", "包裹", "邮件", "信息", "网络", "数据", "文件", "打印", "复印", "扫码", "开关", "插座", "灯泡", "电线",
    "水管", "油漆", "水泥", "沙子", "石头", "钢材", "茶叶", "咖啡", "可乐", "果汁", "白酒", "红酒", "葡萄", "西瓜", "橙子", "梨子",
    "桃子", "草莓", "蔬菜", "土豆", "番茄", "黄瓜", "白菜", "萝卜", "猪肉", "牛肉", "羊肉", "鸡肉", "虾仁", "豆腐", "酱油", "食盐",
    "白糖", "味精", "花生", "瓜子", "饼干", "糖果", "蛋糕", "月饼", "粽子", "饺子", "面条", "米饭", "馒头", "包子", "汤圆", "衬衫",
    "外套", "袜子", "手套", "围巾", "背包", "钱包", "手表", "眼镜", "戒指", "项链", "沙发", "桌子", "椅子", "床垫", "被子", "枕头",
    "窗帘", "地毯", "镜子", "台灯", "冰箱", "空调", "电视", "风扇", "烤箱", "洗碗", "拖把", "扫帚", "水桶", "垃圾", "刀具", "剪刀",
    "胶带", "绳子", "钉子", "锤子", "扳手", "钳子", "梯子", "油桶", "轮胎", "机油", "汽车", "火车", "飞机", "轮船", "自行", "摩托",
    "公交", "地铁", "车票", "门票", "机票", "护照", "身份", "证件", "钥匙", "门锁", "密码", "账号", "用户", "登录", "注册", "下载",
    "上传", "软件", "硬件", "键盘", "鼠标", "屏幕", "音箱", "相机", "镜头", "胶卷", "照片", "相册", "书籍", "杂志", "报纸", "字典",
    "课本", "作业", "考试", "成绩", "毕业", "工作", "加班", "工资", "奖金", "休假", "请假", "出差", "会议", "培训", "招聘", "面试",
    "简历", "合作", "项目", "计划", "目标", "结果", "问题", "方法", "原因", "建议", "意见", "通知", "公告", "规定", "制度", "流程",
    "标准", "要求", "条件", "资料", "记录", "编号", "序号", "代码", "版本",
    };
    int taken = 0;
    std::string which;
    for (std::size_t i = 0; i < std::size(words); ++i) {
        ASSERT_EQ(words[i].size(), 4u) << "two GBK characters";
        if (looksUtf8(words[i])) {
            ++taken;
            which += " #" + std::to_string(i);
        }
    }
    const int total = static_cast<int>(std::size(words));
    std::printf("auto takes %d of %d two-character GBK words for UTF-8:%s\n", taken, total, which.c_str());
    EXPECT_EQ(total, 361);
    EXPECT_EQ(taken, 7);  // 药品 系统 学校 医院 石头 水桶 通知: about 2 in 100
}

}  // namespace
