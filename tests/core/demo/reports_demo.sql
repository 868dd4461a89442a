-- The demo's passages for the reports: two people of the accounts office
-- who held one card in turn (he until fifteen days ago at 10:00, she from
-- half a minute later), and a month of working days' entries and exits of
-- every card held, each passage under whoever held the card then. Dates
-- follow the day the demo is made. Format: a statement ends with a line that
-- holds only "@".
execute block as
  declare n integer;
  declare he integer;
  declare she integer;
  declare handover timestamp;
begin
  handover = cast('today' as date) - 15 + 10.0 / 24;
  n = gen_id(G_CLITAB_N, 1);
  he = gen_id(GEN_PERSONNEL, 1);
  she = gen_id(GEN_PERSONNEL, 1);
  insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, DEPAR, JOB, LEVEL_KD, CLI_KIND,
                      LOST_KD, DATE_KD, BLOCK, FIRM_ID)
    values (:n, 5200201, '004F5949', 'С3', 'Тихонова', 'Вера', 'Ильинична', 'Бухгалтерия', 'Бухгалтер', 3, 1,
            '0', :handover, 0, 1);
  insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, PLANT_ID, DEPARTMENT_ID, PROFESSION_ID,
                         TABN, CLI_KIND, CARD_STS)
    values (:he, '1', 'Тихонов', 'Илья', 'Петрович', 1, 7, 42, '1003', 1, null);
  insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, PLANT_ID, DEPARTMENT_ID, PROFESSION_ID,
                         TABN, CLI_KIND, CLI_N, CARD_STS, GettingDATE)
    values (:she, '1', 'Тихонова', 'Вера', 'Ильинична', 1, 7, 42, '1004', 1, :n, 1, :handover);
  insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, DATE_END, CARD_STS, REASON, FIO_OPER, FIO_OPER_END)
    values (gen_id(GEN_HIST_PCARD, 1), :he, :n, cast('today' as date) - 60, :handover, 1, '3', 'Васильева Е.П.',
            'Васильева Е.П.');
  insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER)
    values (gen_id(GEN_HIST_PCARD, 1), :she, :n, :handover + 30.0 / 86400, 1, 'Васильева Е.П.');
end
@
execute block as
  declare d timestamp;
  declare c integer;
begin
  d = cast('today' as date) - 30;
  while (d < cast('today' as date)) do
  begin
    if (extract(weekday from d) between 1 and 5) then
      for select distinct CLI_N from HIST_PCARD
          where CLI_N is not null and CARD_STS in (1, 2, 3) and DATE_START < :d + 1
            and (DATE_END is null or DATE_END >= :d)
          into :c do
      begin
        insert into LOGTAB (N, DT, LOGTYPE, EV_N, OBJ_N, POBJ_T, POBJ_N, CLI_N, EV_TEXT, POBJ_TEXT, CLI_TEXT)
          values (0, :d + (8 * 60 + mod(:c, 40)) / 1440.0, 'E', 7, 1, 1, 1, :c, 'Вход', 'Проходная, вход',
                  'Проход разрешен');
        insert into LOGTAB (N, DT, LOGTYPE, EV_N, OBJ_N, POBJ_T, POBJ_N, CLI_N, EV_TEXT, POBJ_TEXT, CLI_TEXT)
          values (0, :d + (17 * 60 + 5 + mod(:c, 50)) / 1440.0, 'E', 8, 2, 1, 2, :c, 'Выход', 'Проходная, выход',
                  'Проход разрешен');
      end
    d = d + 1;
  end
end
@
