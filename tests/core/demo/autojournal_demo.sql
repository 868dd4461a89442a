-- Vehicle passes of the journal: paper and card passes, one withdrawn.
insert into CARDLOG_AUTO (CODE, TP, NUMBER_, BLANK, DT, NUM, MARK, FIO_DR, FIO_OWN, DT_START, DT_END, PURPOSE, PLANT_ID, COD_PART, REASON, SCHEME, FIO_OPER, KPP, COMP)
  values (gen_id(GEN_LOGAUTO, 1), '0', '101', 5001, '2026-03-02 08:10', 'А123ВС', 'ГАЗ', 'Смирнов И.П.', 'ООО "Монтажстрой"', '2026-03-02 08:10', '2026-03-02 20:00', 'Склад', 1, (select min(CODE) from PARTNERS_BOOK), 'Доставка материалов', 'Склад', 'Васильева Е.П.', 'Центральный КПП', 'DEMO')
@
insert into CARDLOG_AUTO (CODE, TP, NUMBER_, DT, NUM, MARK, FIO_DR, FIO_OWN, DT_START, DT_END, PURPOSE, PLANT_ID, ORG_ID, CLI_N, REASON, SCHEME, FIO_OPER, KPP, COMP, DT_RETURN, FIO_OPER_RETURN, KPP_RETURN, COMP_RETURN, COMM_RETURN)
  values (gen_id(GEN_LOGAUTO, 1), '1', '102', '2026-03-03 09:25', 'К777МН', 'КАМАЗ', 'Петров А.А.', 'ООО "Ромашка"', '2026-03-03 09:25', '2026-03-31 23:59', 'Цех №1', 1, 2, (select min(N) from CLITAB where CODE > 0), 'Аренда площадей', 'Основная', 'Васильева Е.П.', 'Центральный КПП', 'DEMO', '2026-03-05 17:40', 'Васильева Е.П.', 'Центральный КПП', 'DEMO', 'Сдан при выезде')
@
insert into CARDLOG_AUTO (CODE, TP, NUMBER_, BLANK, DT, NUM, MARK, TRAILER, FIO_DR, FIO_OWN, DT_START, DT_END, PURPOSE, PLANT_ID, REASON, SCHEME, FIO_OPER, KPP, COMP, COMM)
  values (gen_id(GEN_LOGAUTO, 1), '0', '103', 5002, '2026-03-04 14:00', 'Е555КХ', 'МАЗ', 'АВ 1234', 'Гусев О.', 'ООО "Чистый дом"', '2026-03-04 14:00', '2026-03-04 23:59', 'Склад', 2, 'Вывоз отходов', 'Склад', 'Кузнецова О.И.', 'Центральный КПП', 'DEMO', 'С прицепом')
@
