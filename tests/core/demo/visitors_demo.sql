-- The demo's regular visitors and the visitors on the black list: one row
-- without a middle name (NULL), which a check of that surname and first
-- name finds whatever middle name is typed. Format: a statement ends with a
-- line that holds only "@".
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, WHOLEDAY, PASSPORT, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), 'Орлов', 'Павел', 'Семёнович', 'ООО "Техсервис"', 'Наладчик', 1, '45 10 654321', 1)
@
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, WHOLEDAY, PASSPORT, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), 'Зайцева', 'Марина', 'Олеговна', 'АО "Логистика"', 'Экспедитор', 1, '45 11 111222', 1)
@
insert into BP_Black_List (DT, N_ORG, F_NAME, S_NAME, M_NAME, JOB, NickName, COMMENT, PASSPORT)
  values ('2024-03-12 09:30', 'ООО "Техсервис"', 'Гусев', 'Антон', 'Ильич', 'Водитель', 'admin', 'Попытка прохода по чужому пропуску', '45 09 777888')
@
insert into BP_Black_List (DT, N_ORG, F_NAME, S_NAME, M_NAME, JOB, NickName, COMMENT, PASSPORT)
  values ('2024-05-20 14:05', 'ИП Белов', 'Белов', 'Роман', null, 'Курьер', 'admin', 'Порча имущества', '45 12 333444')
@
-- Pass requests around today: undecided, endorsed, declined, used,
-- multi-use (used and not) and expired; the employee visited by surname.
insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, NickName, COMMENT, REPEATED, VIS, PLANT_ID)
  select gen_id(GEN_BPReq, 1), cast('today' as date) - 1, cast('today' as date) + 0.375, cast('today' as date) + 1.75, 'Соколов', 'Дмитрий', 'Андреевич', 'ООО "Техсервис"', 'Наладчик', '45 13 100200', 'W', USER_ID, 3, '1', 'admin', 'Наладка станка', 0, '0', 1 from PERSONNEL where USER_ID = (select min(USER_ID) from PERSONNEL where F_NAME = 'Кузнецов')
@
insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, NickName, COMMENT, REPEATED, VIS, PLANT_ID)
  select gen_id(GEN_BPReq, 1), cast('today' as date) - 2, cast('today' as date) + 0.375, cast('today' as date) + 0.75, 'Морозова', 'Ольга', 'Игоревна', 'АО "Логистика"', 'Экспедитор', '45 14 300400', 'P', USER_ID, 7, '1', 'admin', null, 0, '1', 1 from PERSONNEL where USER_ID = (select min(USER_ID) from PERSONNEL where F_NAME = 'Смирнова')
@
insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, NickName, COMMENT, REPEATED, VIS, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), cast('today' as date) - 1, cast('today' as date) + 1.375, cast('today' as date) + 1.75, 'Лебедев', 'Игорь', 'Петрович', 'ИП Лебедев', 'Курьер', '45 15 500600', null, null, 2, '0', 'admin', 'Не согласовано', 0, '2', 0)
@
insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, NickName, COMMENT, REPEATED, VIS, PLANT_ID, USE_DT)
  values (gen_id(GEN_BPReq, 1), cast('today' as date) - 3, cast('today' as date) - 1 + 0.375, cast('today' as date) + 0.75, 'Волков', 'Сергей', 'Николаевич', 'ООО "Техсервис"', 'Электрик', '45 16 700800', 'W', null, 3, '1', 'admin', null, 0, '1', 1, cast('today' as date) - 1 + 0.4)
@
insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, NickName, COMMENT, REPEATED, VIS, PLANT_ID, USE_DT)
  values (gen_id(GEN_BPReq, 1), cast('today' as date) - 5, cast('today' as date) - 4 + 0.375, cast('today' as date) + 10.75, 'Новиков', 'Андрей', 'Юрьевич', 'ООО "Ромашка"', 'Монтажник', '45 17 900100', 'W', null, 2, '0', 'admin', 'Монтаж на две недели', 1, '1', 0, cast('today' as date) - 4 + 0.4)
@
insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, NickName, COMMENT, REPEATED, VIS, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), cast('today' as date) - 2, cast('today' as date) + 0.375, cast('today' as date) + 5.75, 'Фёдорова', 'Елена', 'Викторовна', 'АО "Логистика"', 'Бухгалтер', '45 18 200300', 'P', null, 1, '1', 'admin', null, 1, '0', 1)
@
insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, NickName, COMMENT, REPEATED, VIS, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), cast('today' as date) - 10, cast('today' as date) - 8 + 0.375, cast('today' as date) - 7 + 0.75, 'Егоров', 'Павел', 'Ильич', 'ИП Егоров', 'Водитель', '45 19 400500', 'W', null, 3, '1', 'admin', 'Просрочена', 0, '0', 1)
@
