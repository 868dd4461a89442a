-- The guest desk by the visitor list: two guest cards to issue, regular
-- visitors with and without a middle name (the guest type's level comes
-- with the desk by request's demo).
-- Format: a statement ends with a line that holds only "@".
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 3330201, '0032D099', 'Г-31', 'Разовый пропуск', '', '', 32, 5, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 3330202, '0032D09A', 'Г-32', 'Разовый пропуск', '', '', 32, 5, '0', 0, 1)
@
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, APPLIER, APPDEPT, ISHOST, PASSPORT, PLANT_ID, WRPHONE, WHOLEDAY, COMM) values (gen_id(GEN_BPReq, 1), 'Смирнов', 'Андрей', 'Викторович', 'ООО "Вектор"', 9001, 3, 1, '4512 100200', 1, 'W', 1, 'Поставщик')
@
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, APPLIER, APPDEPT, ISHOST, PASSPORT, PLANT_ID, WRPHONE, WHOLEDAY) values (gen_id(GEN_BPReq, 1), 'Смирнов', 'Андрей', null, 'ИП О''Нил', 9002, 3, 1, '4512 300400', 1, 'P', 1)
@
