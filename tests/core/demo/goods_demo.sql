-- Goods documents of the desk: goods in on paper pass 101 and goods out
-- without a pass, both confirmed; goods in on pass 103 not yet confirmed.
insert into IMP_EXP_FREIGHT (CODE, TP, DT, NUM_AUTO, COD_MOD, NUM_CARD, CLI_N, FIO_DR, FIO_FORW, COD_TYPE, NUM_DOC, COD_PART, DEPARTMENT_ID, BRUTTO, NETTO, PACK, COMM, FIO_OPER, COMP, KPP, PLANT_ID, RATIFY)
  values (gen_id(GEN_IMP_EXP, 1), '0', '2026-03-02 08:25', 'А123ВС', 3, '101', 0, 'Смирнов Павел Игоревич', 'Кузнецов А.В.', 1, 'ТН-0412', (select min(CODE) from PARTNERS_BOOK where NAME = 'Монтажстрой'), 9, 12.5, 10.25, 2.25, 'Материалы для ремонта', 'Васильева Е.П.', 'DEMO', 'Центральный КПП', 1, '1')
@
insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (gen_id(GEN_POS_IMPEXP, 1), gen_id(GEN_IMP_EXP, 0), (select min(CODE) from FREIGHT_BOOK where NAME = 'Цемент'), 40)
@
insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (gen_id(GEN_POS_IMPEXP, 1), gen_id(GEN_IMP_EXP, 0), (select min(CODE) from FREIGHT_BOOK where NAME = 'Арматура'), 1.75)
@
insert into IMP_EXP_FREIGHT (CODE, TP, DT, NUM_AUTO, COD_MOD, NUM_CARD, CLI_N, FIO_DR, COD_TYPE, NUM_DOC, COD_PART, ORG_ID, BRUTTO, NETTO, PACK, COMM, FIO_OPER, COMP, KPP, PLANT_ID, RATIFY)
  values (gen_id(GEN_IMP_EXP, 1), '1', '2026-03-03 16:40', 'В777ОР', 4, null, 0, 'Орлов Денис Андреевич', 4, 'МП-17', (select min(CODE) from PARTNERS_BOOK where NAME = 'Чистый дом'), 2, 3.5, 3, 0.5, 'Кабель на ремонт', 'Васильева Е.П.', 'DEMO', 'Центральный КПП', 1, '1')
@
insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (gen_id(GEN_POS_IMPEXP, 1), gen_id(GEN_IMP_EXP, 0), (select min(CODE) from FREIGHT_BOOK where NAME = 'Кабель'), 250)
@
insert into IMP_EXP_FREIGHT (CODE, TP, DT, NUM_AUTO, COD_MOD, NUM_CARD, CLI_N, FIO_DR, COD_TYPE, NUM_DOC, DEPARTMENT_ID, BRUTTO, NETTO, PACK, FIO_OPER, COMP, KPP, PLANT_ID, RATIFY)
  values (gen_id(GEN_IMP_EXP, 1), '0', '2026-03-04 14:20', 'Е555КХ', 5, '103', 0, 'Гусев Олег', 1, 'ТН-0415', 9, 8, 6.5, 1.5, 'Кузнецова О.И.', 'DEMO', 'Центральный КПП', 1, '0')
@
insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (gen_id(GEN_POS_IMPEXP, 1), gen_id(GEN_IMP_EXP, 0), (select min(CODE) from FREIGHT_BOOK where NAME = 'Цемент'), 20)
@
