/*
 * Holds the fixed menu tree and the navigator buttons that the main window builds from, plus the
 * rule for which entries start enabled before grants.
 */
#include "core/menu_catalogue.h"

const QList<MenuDef>& menuCatalogue() {
    // An entry with an empty name is a separator. The main window uses each menu's governed flag
    // to decide which menus the grants control, and the help menu, with false in that place, is
    // the only one they leave alone.
    static const QList<MenuDef> menus = {
        {"m_jcsjgl",
         "基础数据管理",
         true,
         {{"s_fyksz", "会员卡设置"},
          {"s_spsz", "商品设置"},
          {"s_yggl", "员工管理"},
          {"s_qtsz", "其它设置"},
          {"N2", "套餐设置"}}},
        {"m_fykgl",
         "会员管理",
         true,
         {{"s_fygl", "会员管理"},
          {"s_fyxh", "会员消费"},
          {"", ""},
          {"N7", "预约管理"},
          {"", ""},
          {"s_drfy", "导入会员"}}},
        {"m_fycxtj",
         "会员查询统计",
         true,
         {{"s_fyqktj", "会员情况统计"},
          {"s_fycztj", "会员充值统计"},
          {"s_spkctj", "库存商品统计"},
          {"s_zhtj", "综合统计"},
          {"s_fyxhtj", "会员消费统计"},
          {"s_dhsptj", "兑换商品统计"},
          {"s_spxhtj", "商品消费统计"},
          {"N5", "充值明细查询"},
          {"", ""},
          {"s_xhjezxj", "消费金额转现金查询"}}},
        {"m_gsgl", "交班管理", true, {{"s_fygs", "交班统计"}, {"s_fygsqx", "开始交班"}}},
        {"m_czygl",
         "操作员管理",
         true,
         {{"s_xzczy", "编辑操作员"},
          {"s_czysqgl", "操作员授权管理"},
          {"", "", true},
          {"s_czyrzcx", "操作员登录日志查询", true}}},
        {"m_xtwh",
         "系统维护",
         true,
         {{"s_sjbf", "数据备份和恢复"}, {"", ""}, {"s_csh", "系统初始化"}, {"", ""}, {"s_zhhd", "账户核对"}}},
        {"About",
         "在线帮助",
         false,
         {{"N9", "软件操作帮助"},
          {"N4", "在线帮助"},
          {"", ""},
          {"N_about", "关于"},
          {"", ""},
          {"N_exit", "退出"}}},
    };
    return menus;
}

const QList<NavigatorButton>& navigatorButtons() {
    // Each button names the entry it mirrors; the empty entry marks the reminder button.
    static const QList<NavigatorButton> buttons = {
        {"会员卡设置", "s_fyksz"},    {"商品设置", "s_spsz"},       {"会员管理", "s_fygl"},
        {"会员消费", "s_fyxh"},       {"会员情况统计", "s_fyqktj"}, {"会员充值统计", "s_fycztj"},
        {"库存商品统计", "s_spkctj"}, {"综合统计", "s_zhtj"},       {"商品消费统计", "s_spxhtj"},
        {"兑换商品统计", "s_dhsptj"}, {"会员消费统计", "s_fyxhtj"}, {"提醒信息查询", ""},
    };
    return buttons;
}

// Entries outside the s_ family start enabled on registration: "N2" does, while "s_spsz" waits for
// a grant.
bool startsEnabled(const QString& entry) {
    return !entry.startsWith("s_");
}
