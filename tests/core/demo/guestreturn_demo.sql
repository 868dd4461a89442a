-- Guest passes to withdraw: a card from the desk by request and one from
-- the desk by the regular-visitor list, both still out, a
-- paper pass, and a paper pass numbered like a card still out (the number
-- asks which to withdraw). Format: a statement ends with a line that holds
-- only "@".
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, CELLPOSITION, F_NAME, S_NAME, M_NAME, DEPAR, LEVEL_KD, CLI_KIND, OFF_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 3340101, '0032F745', 'Г0101', 'Г0101', 'Соколова', 'Анна', 'Игоревна', 'ООО "Вектор"', 5, 5, 'Гости', '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, CELLPOSITION, F_NAME, S_NAME, M_NAME, DEPAR, LEVEL_KD, CLI_KIND, OFF_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 3340102, '0032F746', 'Г0102', 'Г0102', 'Лебедев', 'Олег', 'Петрович', 'АО "Монтаж"', 5, 5, 'Гости', '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, CELLPOSITION, F_NAME, S_NAME, M_NAME, DEPAR, LEVEL_KD, CLI_KIND, OFF_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 3340103, '0032F747', 'Г0103', 'Г0103', 'Титов', 'Максим', '', 'ИП Титов', 5, 5, 'Гости', '0', 0, 0)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, CELLPOSITION, F_NAME, S_NAME, M_NAME, DEPAR, LEVEL_KD, CLI_KIND, OFF_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 3340104, '0032F748', 'Г0104', 'Г0104', 'Разовый пропуск', '', '', '', 32, 5, 'Гости', '0', 0, 1)
@
insert into CLI_EXPIRE (CLI_N, EXPDATETIME) select N, cast('TODAY' as date) + 1080/1440.0 from CLITAB where CODE in (3340101, 3340102, 3340103)
@
insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, REASON_ID, Nickname, DEPARTMENT_ID, ORG_ID, DT_RETURN, FIO_OPER_RETURN, COMP, PLANT_ID, WRPHONE, COMM, BLANK) values (gen_id(G_CARDLOG_N, 1), cast('YESTERDAY' as date) + 555/1440.0, 'ООО "Вектор"', 'Соколова', 'Анна', 'Игоревна', 'Г0101', 3340101, 2, 7001, 'admin', 3, null, null, null, 'PC-1', 1, 'W', '', 201)
@
insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, REASON_ID, Nickname, DEPARTMENT_ID, ORG_ID, DT_RETURN, FIO_OPER_RETURN, COMP, PLANT_ID, WRPHONE, COMM, BLANK) values (gen_id(G_CARDLOG_N, 1), cast('YESTERDAY' as date) + 580/1440.0, 'АО "Монтаж"', 'Лебедев', 'Олег', 'Петрович', 'Г0102', 3340102, 1, 7001, 'admin', 3, null, null, null, 'PC-1', 1, null, '', 202)
@
insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, REASON_ID, Nickname, DEPARTMENT_ID, ORG_ID, DT_RETURN, FIO_OPER_RETURN, COMP, PLANT_ID, WRPHONE, COMM, BLANK) values (gen_id(G_CARDLOG_N, 1), cast('YESTERDAY' as date) + 600/1440.0, 'ИП Титов', 'Титов', 'Максим', '', 'Г0103', 3340103, 1, 7001, 'admin', 7, null, null, null, 'PC-1', 1, null, '', 203)
@
insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, REASON_ID, Nickname, DEPARTMENT_ID, ORG_ID, DT_RETURN, FIO_OPER_RETURN, COMP, PLANT_ID, WRPHONE, COMM, BLANK) values (gen_id(G_CARDLOG_N, 1), cast('YESTERDAY' as date) + 620/1440.0, 'ЗАО Чистый дом', 'Ким', 'Сергей', '', 'NoCard', 3340150, 2, 7001, 'admin', 7, null, null, null, 'PC-1', 1, 'P', 'Разовый', 204)
@
insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, REASON_ID, Nickname, DEPARTMENT_ID, ORG_ID, DT_RETURN, FIO_OPER_RETURN, COMP, PLANT_ID, WRPHONE, COMM, BLANK) values (gen_id(G_CARDLOG_N, 1), cast('YESTERDAY' as date) + 640/1440.0, 'ООО "Ромашка"', 'Зуева', 'Нина', '', 'NoCard', 3340103, 1, 7001, 'admin', 7, null, null, null, 'PC-1', 1, null, 'Разовый', 205)
@
