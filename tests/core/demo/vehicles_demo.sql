-- The demo's vehicles and goods books: checkpoints (the demo host's one is
-- added by the builder), passage schemes, vehicles (one black-listed),
-- goods and partners.
-- Format: a statement ends with a line that holds only "@".

insert into KPP (CODE, COMP, NUM) values (gen_id(GEN_KPP, 1), 'KPP-YUG', 'Южный КПП')
@
insert into KPP (CODE, COMP, NUM) values (gen_id(GEN_KPP, 1), 'KPP-SKLAD', 'КПП склада')
@
insert into SCHEME_KPP (CODE, NAME, LEVEL_KD, PLANT_ID) values (gen_id(GEN_KPP, 1), 'Основная', 3, 0)
@
insert into SCHEME_KPP (CODE, NAME, LEVEL_KD, PLANT_ID) values (gen_id(GEN_KPP, 1), 'Склад', 4, 0)
@
insert into SCHEME_KPP_STR (COD_SCH, COD_KPP) select s.CODE, k.CODE from SCHEME_KPP s, KPP k where s.NAME = 'Основная'
@
insert into SCHEME_KPP_STR (COD_SCH, COD_KPP) select s.CODE, k.CODE from SCHEME_KPP s, KPP k where s.NAME = 'Склад' and k.COMP = 'KPP-SKLAD'
@
insert into AUTO_BOOK (CODE, NUM, TP, F_NAME, S_NAME, M_NAME, PASSPORT, FIO_OWN, COD_MOD) values (gen_id(GEN_AUTO, 1), 'А123ВС', '1', 'Смирнов', 'Павел', 'Игоревич', 'КН 123456', 'ООО "Монтажстрой"', 3)
@
insert into AUTO_BOOK (CODE, NUM, TP, F_NAME, S_NAME, M_NAME, FIO_OWN, COD_MOD) values (gen_id(GEN_AUTO, 1), 'В777ОР', '0', 'Орлов', 'Денис', 'Андреевич', 'Орлов Д.А.', 4)
@
insert into AUTO_BOOK (CODE, NUM, TP, F_NAME, S_NAME, M_NAME, FIO_OWN, COD_MOD) values (gen_id(GEN_AUTO, 1), 'М432КН', '1', 'Зайцев', 'Игорь', 'Петрович', 'ООО "Монтажстрой"', 3)
@
insert into AUTO_BOOK (CODE, NUM, TP, F_NAME, S_NAME, FIO_OWN, COD_MOD, BLACK_LIST) values (gen_id(GEN_AUTO, 1), 'Е555КХ', '1', 'Гусев', 'Олег', 'ООО "Чистый дом"', 5, '1')
@
insert into AUTO_BLACK_LIST (CODE, COD_AUTO, NUM, MARK, FIO_OWN, DT, FIO_OPER, COMM) select gen_id(GEN_AutoBlack, 1), a.CODE, a.NUM, m.NAME, a.FIO_OWN, '2024-03-01 09:30', 'Васильева Е.П.', 'Вывоз ТМЦ без документов' from AUTO_BOOK a join MODEL_BOOK m on m.CODE = a.COD_MOD where a.NUM = 'Е555КХ'
@
insert into FREIGHT_BOOK (CODE, NAME, UNITS) values (gen_id(GEN_FREIGHT, 1), 'Цемент', 'мешок')
@
insert into FREIGHT_BOOK (CODE, NAME, UNITS) values (gen_id(GEN_FREIGHT, 1), 'Арматура', 'т')
@
insert into FREIGHT_BOOK (CODE, NAME, UNITS) values (gen_id(GEN_FREIGHT, 1), 'Кабель', 'м')
@
insert into PARTNERS_BOOK (CODE, NAME, FULL_NAME, ADDRESS, EDRPO, PHONES) values (gen_id(GEN_PARTNERS, 1), 'Монтажстрой', 'ООО "Монтажстрой"', 'г. Самара, ул. Заводская, 12', '12345678', '(846) 200-10-10')
@
insert into PARTNERS_BOOK (CODE, NAME, FULL_NAME, PHONES) values (gen_id(GEN_PARTNERS, 1), 'Чистый дом', 'ООО "Чистый дом"', '(846) 300-20-20')
@
